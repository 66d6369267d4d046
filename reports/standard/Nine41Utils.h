// The 941 summary: the federal income tax withheld, the social-security and
// Medicare wages, tips and taxes and the daily tax liabilities of one quarter
// (or one month) from the pay history of every employee of a list, drawn on
// one page.
#pragma once

#include <cstdint>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// The accumulator of the 941 summary (memory only). Amounts are cents,
// summed in 64 bits.
struct NFOData {
    bool singleMonth = false;  // one month is reported, not a quarter
    Byte quarter = 0;          // 1 to 4
    Byte month = 0;            // 1 to 12 in single-month mode, else 0
    SmallInt year = 0;
    // Employees paid for the pay period that includes the 12th of the
    // quarter's last month (of the month, in single-month mode).
    LongInt employees = 0;
    int64_t federalWages = 0;       // applicable wages + tips of federal withholding rows
    int64_t federalTax = 0;
    int64_t ssWages = 0;            // applicable wages of social-security withholding rows
    int64_t ssTax = 0;              // employee withholding and employer share
    int64_t ssTips = 0;
    int64_t medicareWages = 0;      // applicable wages + tips of Medicare withholding rows
    int64_t medicareTax = 0;        // employee withholding and employer share
    // Of the Medicare wages and tips, those above the Additional Medicare
    // threshold in each employee's year (his checks of the year before the
    // period counted first).
    int64_t additionalMedicareWages = 0;
    int64_t days[3][31]{};          // tax liability by month of the period and day of the month
    int64_t monthTotals[3]{};
    int64_t quarterTotal = 0;
};
extern NFOData NINE41UTILS_THE941DATA;
// The progress dialog while the pay history is read (nil otherwise).
extern DialogPtr NINE41UTILS_NFOSTATUSDIALOG;

// Reads every employee of the list (in directory dirID; "NONE" asks for one)
// into the accumulator; false when the list was not chosen or cannot be
// opened, or the person stopped the reading.
bool NINE41UTILS_READIN941DATA(const Str255& listName, LongInt dirID);
// Adds the employee's checks of the period; false only when the person stopped.
bool NINE41UTILS_READTHE941(const Str255& employee, LongInt dirID);
// The date (seconds since 1904) lies in the accumulator's quarter or month.
bool NINE41UTILS_THISDATEINCLUDED941(LongInt date);
// Draws the page and shows it in the report preview.
void NINE41UTILS_PRINTPC941();
// Draws the page (or, in text mode, writes its lines to fileRef).
void NINE41UTILS_ACTUALPRINTPC941(bool textMode, SmallInt fileRef, SmallInt lineHeight);

namespace nine41 {
// Medicare wages and tips of an employee's year above which the Additional
// Medicare Tax is withheld (cents).
constexpr int64_t kAdditionalMedicareThreshold = 20000000;

// The taxes of the Form 941 lines 5a to 5d (column 2), each its wages times
// the line's rate rounded to the cent (halves up): 5a social security wages
// x 12.4 %, 5b social security tips x 12.4 %, 5c Medicare wages and tips
// x 2.9 %, 5d Additional Medicare wages x 0.9 %; 5e their sum; line 7 the
// fractions of cents, what the checks withheld and matched less 5e.
struct Form941Taxes {
    int64_t line5a = 0, line5b = 0, line5c = 0, line5d = 0, line5e = 0, line7 = 0;
};
Form941Taxes TaxesOf(const NFOData& data);

// The day whose pay period the employee count counts: the 12th of the
// quarter's last month (of the month, in single-month mode), at midnight;
// 0 for a quarter or month that is none.
LongWord CountedDay(const NFOData& data);
// Whether a posted check paid for the pay period that includes day. A check
// keeps two dates, its check date and its period end (which is which follows
// the run's setting, not kept with the check): the period ends on the earlier
// (on the one date of a check kept with one) and begins as the employee's pay
// frequency payPeriod says (setprintunit::PayPeriodStart).
// The last day of the period a posted check paid: the earlier of its two
// dates (the period's end and the check's date), its posting date when it
// kept no other.
LongWord PeriodEndOf(LongWord postingDate, LongWord otherDate);
bool PaysPeriodIncluding(LongWord postingDate, LongWord otherDate, SmallInt payPeriod, LongWord day);

// Whether the employee file is flagged as a 1099 recipient (a contractor,
// not an employee, whom the 941 does not count); false when its master
// record cannot be read.
bool Is1099Recipient(const Str255& employee, LongInt dirID);
// The page of the accumulator to the destination: the preview (as
// NINE41UTILS_PRINTPC941), the printer or a text file the person names.
void Deliver941(WhereMode where);
}  // namespace nine41
