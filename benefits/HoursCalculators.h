// Accrued hours: the special hours an employee earns and takes, per kind
// (1 Vacation, 2 Sick, 3 Holiday, 4 Other).
//
// Each kind has an accrual rule and a running balance, kept as one
// CalcHoursRec per slot in resources 'HRlz' 128 to 135 (slot n is id 127 + n,
// type name "CalcHoursHndl") of the employee's file, in the employees folder
// (GLOBALVARIABLES_ALTVREFS[1]); the current employee is the one named by the
// defaults' file table (DefaultBlock::fileNames[kFileEmployee]). The
// company's set for new employees lives in "Income Sources" in the item
// folder (GLOBALVARIABLES_ALTVREFS[18]). Slots 5 to 8 hold the second income
// source of kinds 1 to 4 in the customer variant
// (GLOBALVARIABLES_G_CUSTOMERVARIANTON); only their incomeSource is used.
//
// Each kind is tied to an income source: the hours of the check line paid
// under it are the hours taken of that kind. Every posted paycheck adds the
// hours earned under the rule from the hours worked on it and subtracts the
// hours taken; a yearly grant and a yearly reset run when the employee is
// loaded (CheckAddHoursOn) and before a check's hours are booked, due by the
// check's date, not the clock's; deleting a posted paycheck gives its effect
// back.
//
// HOURSCALCULATORS_HOURSINMEM is no cache: every query and the posting load
// it from the file first, and every change of a balance is saved at once.
// A file whose resources cannot be opened gives a blank set and receives
// nothing; no other file ever receives the records. Each save writes the
// whole set in one write of the fork, so a failure leaves the file as it was.
//
// Units: balances, grants, resets, caps, hours earned and taken are
// hundredths of an hour; hours worked and the worked remainder are
// thousandths (the unit of hours on check lines); the accrual amount and
// threshold have five implied decimals, in hours, days (8 hours) or weeks
// (40 hours) as the flags say.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/MacTypes.h"

struct YTDRecinMem;
using YTDRecInMemHndl = YTDRecinMem**;
struct RecInMem;
using RecInMemHndl = RecInMem**;

// Slots of the set (numbered from 1).
enum : SmallInt {
    kHoursVacation = 1,
    kHoursSick = 2,
    kHoursHoliday = 3,
    kHoursOther = 4,
    kAccruedHoursKinds = 4,  // slots 1 to 4 are the kinds
    kAccruedHoursSlots = 8,  // slots 5 to 8: the second sources of kinds 1 to 4
};
constexpr ResID kFirstHoursResID = 128;  // slot n is 'HRlz' 127 + n
// The income source of a kind that has none.
constexpr SmallInt kNoIncomeSource = -1;

// Bits of CalcHoursRec::flags (bit 0 the least significant).
enum : SmallInt {
    hrPerHoursWorked = 0,   // accrue per threshold of hours worked (threshold unit 1 hour)
    hrPerDaysWorked = 1,    // ... of days worked (threshold unit 8 hours)
    hrPerWeeksWorked = 2,   // ... of weeks worked (threshold unit 40 hours)
    hrPerPaycheck = 3,      // a fixed amount per paycheck, no threshold
    hrAmountInHours = 10,   // accrual amount in hours (factor 1)
    hrAmountInDays = 11,    // ... in days (factor 8)
    hrAmountInWeeks = 12,   // ... in weeks (factor 40)
    hrResetOn = 15,         // yearly reset: at resetDate the balance becomes resetBalance
    hrResetNextJan1 = 16,   // how the settings window chose resetDate (16 to 19)
    hrResetThisJan1 = 17,
    hrResetAnniversary = 18,
    hrResetTyped = 19,
    hrTakenCountsAsWorked = 23,  // the hours taken of this kind count as hours worked
    hrCapOn = 24,           // the balance never exceeds maximumBalance after a posting
    hrGrantOn = 25,         // yearly grant: at grantDate grantAmount is added
    hrGrantNextJan1 = 26,   // how the settings window chose grantDate (26 to 29)
    hrGrantThisJan1 = 27,
    hrGrantAnniversary = 28,
    hrGrantTyped = 29,
};

#pragma pack(push, 2)
// One slot (42 bytes, 'HRlz', "CalcHoursHndl").
struct CalcHoursRec {
    SmallInt incomeSource;     // 0: index of the income source in "Income Sources" (from 0); -1 none
    LongInt accrualAmount;     // 2: hours earned per threshold or per paycheck, 5 implied decimals
    LongInt accrualThreshold;  // 6: hours worked per accrual, 5 implied decimals
    LongWord resetDate;        // 10: next yearly reset
    LongWord grantDate;        // 14: next yearly grant
    LongInt resetBalance;      // 18: the balance the reset sets, hundredths
    LongInt grantAmount;       // 22: hours the grant adds, hundredths
    LongInt balance;           // 26: hours available, hundredths; may be negative
    LongInt workedRemainder;   // 30: hours worked not yet turned into an accrual, thousandths
    LongInt maximumBalance;    // 34: the cap, hundredths
    LongInt flags;             // 38: hr… bits
};
#pragma pack(pop)
static_assert(sizeof(CalcHoursRec) == 42, "CalcHoursRec is stored as 42 bytes");
static_assert(offsetof(CalcHoursRec, accrualAmount) == 2 && offsetof(CalcHoursRec, accrualThreshold) == 6 &&
              offsetof(CalcHoursRec, resetDate) == 10 && offsetof(CalcHoursRec, grantDate) == 14 &&
              offsetof(CalcHoursRec, resetBalance) == 18 && offsetof(CalcHoursRec, grantAmount) == 22 &&
              offsetof(CalcHoursRec, balance) == 26 && offsetof(CalcHoursRec, workedRemainder) == 30 &&
              offsetof(CalcHoursRec, maximumBalance) == 34 && offsetof(CalcHoursRec, flags) == 38);

// The set of whichever file was loaded last, host order; slots 1 to 8
// (slot 0 is not used).
extern CalcHoursRec HOURSCALCULATORS_HOURSINMEM[kAccruedHoursSlots + 1];

// The special-hours warning at pay entry: note alert 9452 and the names of
// the slots (string list 9452, entry n naming slot n). Buttons: 1 drops the
// entry, 3 takes the available hours, any other leaves it as typed.
constexpr SmallInt kSpecialHoursAlert = 9452;
constexpr SmallInt kSpecialHoursNamesList = 9452;
enum : SmallInt { kSpecialHoursDropButton = 1, kSpecialHoursKeepButton = 2, kSpecialHoursTakeAvailableButton = 3 };
// The text that tells the pay entry to drop the typed hours.
inline constexpr const char* kDropHoursText = "nonono";

// ---- Load and save -----------------------------------------------------------------

// Loads slots 1 to 8 from "Income Sources" (defaults) or from the current
// employee's file; with openFile false from the current resource file, which
// the caller opened. A missing resource gives a blank slot. noErr, or the
// error opening the file (the set is then blank).
OSErr HOURSCALCULATORS_LOADHOURSFROMFILE(bool defaults, bool openFile);
// Writes slots 1 to 8 to the same file (resources added where missing), all
// at once when openFile is true. noErr, or the error; on an error the file is
// as it was.
OSErr HOURSCALCULATORS_SAVEHOURSTOFILE(bool defaults, bool openFile);
// The same save from a window: a failure is told to the person, naming the
// file and the error (the log has it too). noErr, or the error.
OSErr HOURSCALCULATORS_SAVEHOURSTELLING(bool defaults);
// A blank slot: no income source, everything 0, per hours worked, amount in
// hours, both date choices on their first entry, grant and reset off.
void HOURSCALCULATORS_BLANKHOURSREC(CalcHoursRec& rec);

// ---- Queries (each loads the current employee's set first) -------------------------------

// The balances of slots 1 to 4; the result is the load's.
OSErr HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(LongInt& vacation, LongInt& sick, LongInt& holiday, LongInt& other);
// available := the slot's balance; true when it is at least hours (hundredths).
bool HOURSCALCULATORS_SPECIALHOURSOK(LongInt hours, LongInt& available, SmallInt slot);
// The slot's line on the check in memory: the last line that is neither a
// deduction, an employer-paid line nor a built-in pay line, paid under the
// slot's income source; nil when there is none or the slot has no source.
YTDRecInMemHndl HOURSCALCULATORS_RETURNYTDINCOMESOURCE(SmallInt slot);
// The same over the employee's income items: the last item of the income
// chain (built-in pay lines left out) with the slot's income source.
RecInMemHndl HOURSCALCULATORS_RETURNINCOMESOURCE(SmallInt slot);
// The balance the slot would reach with the check in memory's accrual,
// before hours taken, within the cap. Nothing is saved.
LongInt HOURSCALCULATORS_RETURNAVAILABLEHOURS(SmallInt slot);

// ---- Calculation ------------------------------------------------------------------------

// Hours earned (hundredths) by the slot's rule for hoursWorked (thousandths),
// on the set in memory; moves the slot's worked remainder in memory only. A
// threshold of zero or less, or a zero amount, earns nothing.
LongInt HOURSCALCULATORS_CALCULATEEARNEDHOURS(SmallInt slot, LongInt hoursWorked);
// Posts the check in memory (GLOBALVARIABLES_FIRSTYTD) to kinds 1 to 4 of the
// current employee: each balance gains the hours earned and loses the hours
// taken, within the cap; the set is saved. earnedN: the hours earned per kind
// after the cap (below 0 when the cap took back more than was earned). noErr,
// or the error of the load or the save; on an error nothing is booked.
OSErr HOURSCALCULATORS_CALCULATESPECIALHOURS(LongInt& earned1, LongInt& earned2, LongInt& earned3, LongInt& earned4);

// ---- Yearly events and reversal ----------------------------------------------------------

// The yearly grant and reset of kinds 1 to 4 in the named employee file (in
// GLOBALVARIABLES_ALTVREFS[1]), due when the check's date (CalcCheckDate;
// the clock when none is set) has reached their dates: the grant adds
// grantAmount, the reset sets resetBalance (a grant and a reset due together
// both run, grant first); each date moves to the same month, day and time in
// the year after the check's (29 February to 28 February in a common year).
// noErr, or the error; a file that cannot be opened is left alone.
OSErr CheckAddHoursOn(const Str255& fileName);
// Gives back a deleted paycheck's effect on kind 1 to 4: balance + hoursTaken
// - hoursEarned (hundredths), saved. paramErr for another kind.
OSErr HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(LongInt kind, LongInt hoursTaken, LongInt hoursEarned);
// Does nothing.
void HOURSCALCULATORS_ADJUSTHOURSNEXTDATE();

// ---- Pay entry ----------------------------------------------------------------------------

// Checks the hours typed for a line of the check in memory against the
// balance of each kind whose line it is. When the hours exceed the balance,
// alert 9452 asks: hoursText becomes kDropHoursText (drop the entry), the
// available hours (never below 0) with two decimals, or stays as typed.
void HOURSCALCULATORS_CHECKTHESPECIALHOURS(YTDRecInMemHndl line, Str255& hoursText);

// ---- The settings window ------------------------------------------------------------------

// The settings of the four kinds (dialog 9402), on kind (0: kind 1), for the
// current employee (a row of the main list is selected) or the company's
// defaults. incomeIndex 0 or more becomes the shown kind's income source.
// Written on OK only; an employee is then given the income items of his
// kinds that he lacks.
void HOURSCALCULATORS_HOURSCONFIGURATION(SmallInt kind, SmallInt incomeIndex);
void HOURSCALCULATORS_HOURSCONFIGURATION_FILLWINDOW(SmallInt slot);
bool HOURSCALCULATORS_HOURSCONFIGURATION_DLWINDOW(SmallInt slot);
void HOURSCALCULATORS_HOURSCONFIGURATION_SETUPFORHOLIDAY(bool isHoliday);
void HOURSCALCULATORS_HOURSCONFIGURATION_BUILDINCOMESOURCESMENU();
bool HOURSCALCULATORS_HOURSCONFIGURATION_INCOMENOTASSIGNED(SmallInt index);
void HOURSCALCULATORS_HOURSCONFIGURATION_ASSIGNSPECTYPE(SmallInt index);
// The date dialog (9406) for the yearly reset ("reduce") or grant ("add");
// true after OK with a date.
bool HOURSCALCULATORS_GETOTHERDATE(const Str255& word, LongWord& date);

// ---- Reports ------------------------------------------------------------------------------

struct FSSpec;
// The "Hours Detail Report" of a kind: a line per paycheck of each employee
// of spec (one employee file, or a list); where: 0 printer, 1 screen, 2 text.
void HOURSCALCULATORS_DETAILHOURSREPORT(uint8_t where, const FSSpec& spec, SmallInt kind);
// The "Special Hours Report" of a kind: the period's totals per employee,
// with money the beginning balance (the balance before the period's first
// paycheck) and the hours valued at the rate of the kind's income source.
void HOURSCALCULATORS_SPECIALHOURSREPORT(uint8_t where, const FSSpec& spec, SmallInt kind, bool withMoney);

// ---- The older accrual records ----------------------------------------------------------------

#pragma pack(push, 2)
// A record of the older accrual module, in memory, host order (62 bytes).
struct OldHoursRec {
    SmallInt incomeSource;  // 0: -1 none
    LongInt oldFlags;       // 2: bits 1 days, 2 weeks, 11 per days worked, 12 per weeks worked, 13 no method,
                            //    14 yearly grant, 16 per paycheck, 25 taken counts as worked, 26 cap, 27 reset
    double amount;          // 6: accrual amount in the record's unit
    double threshold;       // 14: hours worked per accrual
    double maximum;         // 22: cap, in the record's unit
    double resetAmount;     // 30: balance after the reset, in the record's unit
    LongWord grantDate;     // 38
    LongWord resetDate;     // 42
    double balance;         // 46: hours
    double remainder;       // 54: hours worked not yet accrued
};
#pragma pack(pop)
static_assert(sizeof(OldHoursRec) == 62 && offsetof(OldHoursRec, balance) == 46);

// Turns an older record (old holds one OldHoursRec) into slot 1 to 8 of the
// employee file fileName, whose resource fork the caller has made the current
// resource file. Products are rounded to the nearest unit.
void ConvertFromOldModule(Handle old, const Str255& fileName, SmallInt slot);
