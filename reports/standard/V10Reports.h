// The list reports of the Reports window: the liability report (44), the tax
// payment report (43), the departmental breakout (42) with the income
// department overrides, and the job cost pay detail (41).
#pragma once

#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include <vector>

#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Per deduction and employer-paid item: what the listed employees' checks in
// the date limit withheld or accrued, what the check register shows as paid
// in the same date limit, and the difference.
void V10REPORTS_QBISHLIABILITYREPORT(WhereMode where, const FSSpec& listSpec);
// The tax payments of the check register for the date limit, by deposit type.
void V10REPORTS_TAXDEPOSITSUMMARYREPORT(WhereMode where, const FSSpec& listSpec);

namespace v10reports {
// Whether a register entry counts for the report's date limit: by its own
// date, whatever period it pays or covers.
bool PaymentInLimit(const V9Register& entry);
// The check-number text of a register entry: the number above 0, "DD",
// "EFTPS" or "Efiled" for the marks -111, -112 and -113 (or their flag bits).
Str255 CheckNumberText(const V9Register& entry);
// The entries of the current check register, in file order; err receives
// why the register could not be read whole (fnfErr: there is none).
std::vector<V9Register> RegisterEntries(OSErr* err = nullptr);
}  // namespace v10reports

// The customer variant in which the department report moves the pay of
// income sources linked to a department into that department.
extern bool GLOBALVARIABLES_G_VORLEKVERSIONON;

// One link of an income source to a department ("Income Dept Overrides",
// company data folder, 10-byte records).
struct DeptOverrideRec {
    SmallInt incomeSource = 0;   // the income item's record number, from 0
    SmallInt department = 0;     // the department's number
    SmallInt position = 0;       // the department's row among the departments, from 0
};
// The links in link order.
extern std::vector<DeptOverrideRec> V10REPORTS_DEPTOVERRIDES;

// Reads the links file into V10REPORTS_DEPTOVERRIDES (emptied first), each
// link's position recomputed; a link that repeats an earlier pair is dropped.
void V10REPORTS_DOWNLOADDEPTOVERRIDES();
// Rewrites the links file beside the old one (removed when there is no link).
OSErr V10REPORTS_SAVEDEPTOVERRIDES();
void V10REPORTS_KILLDEPTOVERRIDES();
// Adds a link; false (nothing added) when the pair is linked already.
bool V10REPORTS_ADDLINK(SmallInt incomeSource, SmallInt department, SmallInt position);
// Removes the link at n (from 0); nothing when there is none.
void V10REPORTS_DELETELINK(SmallInt n);
// The options dialog of the links (840): the income sources, the
// departments and the links; a link is added for the selected source and
// department (a pair linked already is refused) and removed when selected.
// OK stores the links; true for OK.
bool V10REPORTS_GETVORLEKREPORTOPTIONS();
// The linked pay of an employee in a department he does not belong to: true
// (and linked set) when some income line of the date limit is linked to it;
// amount receives the full amounts of those lines.
bool V10REPORTS_CHECKDEPTOVERRIDE(const Str255& employee, bool& linked, SmallInt department, int64_t& amount);
// Whether an income line may count for the department (its employee's own,
// or none: -1): false when its income source is linked to another department.
// Lines that are not incomes of an item (deductions, employer-paid items, the
// built-in pay lines) always count.
bool V10REPORTS_CHECKDEPTOVERRIDEEXCLUSION(const YTDRecord& line, SmallInt department);

// Report 42: per department its employees' gross pay, deductions,
// contributions and net pay, then the employees of no department, then the
// totals of all.
void V10REPORTS_DEPARTMENTALBREAKOUTREPORT(WhereMode where, const FSSpec& listSpec);

// Report 41: per employee every pay line of the period summed per item (and
// per job for incomes), under Income, Deductions and Employer Paid, each
// section with its total; each employee on pages of his own.
void V10REPORTS_JOBCOSTPAYDETAIL(WhereMode where, const FSSpec& listSpec);
