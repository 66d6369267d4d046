// Shared routines of the standard reports.
#pragma once

#include <cstdint>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportGlobals.h"
#include "reports/framework/ReportUtils.h"

// The gross and net pay in cents of one posted check, from its pay-history
// rows: the 50-byte rows of the open ".RECS" data fork refNum from byte
// firstByte up to endByte (the start and end offsets of the check's index).
// Deductions take their base amount; employer-paid rows count for nothing;
// reimbursements (by the row's type word) raise the net but not the gross;
// incomes that are not paid out (kind 4) raise the gross but not the net.
// A row that cannot be read is passed over; the end of the file ends the
// rows. The sums are kept in 64 bits and held at the LongInt range.
void CalcGrossAndNet(LongInt& gross, LongInt& net, LongInt firstByte, LongInt endByte, SmallInt refNum);

// Options of the payroll summary (report 8), set by the report dispatcher
// before it runs the report: the item totals after each employee's checks
// (TOTALEMP) and the final item totals of the whole run (TOTALREP).
extern bool ZERUVUREPORTSII_TOTALEMP;
extern bool ZERUVUREPORTSII_TOTALREP;

// One entry of the item totals of the payroll summary (memory only). The key
// is a kind mark followed by the item's name: kMarkIncome incomes and every
// row kind but 2, 3 and 8; kMarkDeduction deductions; kMarkFica deductions
// that are social-security or Medicare withholding; kMarkEmployer
// employer-paid items; kMarkSummary the built-in pay lines (kind 8).
struct YTDVarRec {
    Str255 key;                 // at most 33 characters
    Byte kind = 0;              // the row kind of the first row that made the entry
    int64_t empAmount = 0;      // cents, current employee
    int64_t empHoursOrWages = 0;  // incomes: thousandths of hours; others: applicable wages
    int64_t empTips = 0;
    int64_t runTips = 0;        // the run's sums, kept in 64 bits
    int64_t runAmount = 0;
    int64_t runHoursOrWages = 0;
};
enum : uint8_t { kMarkIncome = 0x8D, kMarkDeduction = 0xB7, kMarkFica = 0xB9, kMarkEmployer = 0xB5, kMarkSummary = 0xA9 };

// The item totals of the run, in the order the entries were made.
extern std::vector<YTDVarRec> ZERUVUREPORTSII_YTDVARS;
// The current employee's net pay as the payroll summary counts it, and the run's.
extern int64_t ZERUVUREPORTSII_YTDTHISNET;
extern int64_t ZERUVUREPORTSII_YTDTOTALNET;

// Adds one pay-history row under its key (made on first use).
void ZERUVUREPORTSII_ADDTOYTDVARS(const Str255& key, const YTDRecord& row);

// The page-break test of the payroll summary family: when y is past the page
// bottom, the current page is closed and a new one (page number + 1) opened
// with its continuation header: the title ("Pay History Detail" with the
// pay-history flag, else "Payroll Summary"), "Reporting on: " and the name
// when not empty, the date and page line, a rule and, when continuedDate is
// not 0, "(Pay period <date> continued)". Draws only; never in text mode.
void ZERUVUREPORTSII_CHECKOVERFLOW(SmallInt& y, SmallInt& pageBottom, SmallInt& pageNumber, PreviewHndl& page,
                                   bool payHistory, LongWord continuedDate, const Str255& name);
// Prints the item totals: final false the current employee's under
// "Employee totals:", final true the run's under "Final totals:" with its own
// header and the run's net pay.
void ZERUVUREPORTSII_DOYTDTOTALS(bool final, PreviewHndl& page, SmallInt& y, SmallInt& pageBottom,
                                 SmallInt& pageNumber, SmallInt fileRef, bool textMode);
// The pen position that centres text on the page.
SmallInt ZERUVUREPORTSII_CENTER(const Str255& text);

// The payroll queue detail: every queued check to be paid with its lines by
// section, then the queue's gross and net and the totals of each item
// (totalsOnly: the totals alone). The check-queue window's command asks for
// the destination and the choice (dialog 1231, the destination remembered
// with the other queue reports); the pay-run wizard prints it in full.
void ZERUVUREPORTSII_QUEUESUMMARY();
void ZERUVUREPORTSII_PRINTQUEUESUMMARY(WhereMode where, bool totalsOnly);
void ZERUVUREPORTSII_FILEQUEUESUMMARY(bool totalsOnly);
void ZERUVUREPORTSII_READQUEUEDETAIL(WhereMode where, bool totalsOnly);

// The queue hours report: its options (dialog 180: the destination and the
// incomes of the three chosen columns, remembered as 'HMch' 180-182 of "Pay
// Defaults"), then the report.
void ZERUVUREPORTSII_QUEUEHOURS();
// One line per queued check to be paid with its regular, overtime and
// double-overtime hours, the hours of the three chosen incomes (item indexes)
// and all other hours, with totals.
void ZERUVUREPORTSII_QUEUEHOURSLINE(WhereMode where, SmallInt choice1, SmallInt choice2, SmallInt choice3);
