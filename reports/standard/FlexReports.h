// The certified payroll report (report 34): each employee's pay of the
// report period by item, with the items a state asks for chosen in its
// dialog and kept in the reports folder's "Cert. Payroll Prefs".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// One item a certified payroll leaves out (4 bytes, type name "CPExceptions"):
// kind 8 a general pay line (number 1-6), 1 an income source, 2 a deduction
// type (number: the record's index in its item file, from 0).
#pragma pack(push, 2)
struct CPExceptions {
    SmallInt kind;
    SmallInt number;
};
#pragma pack(pop)
static_assert(sizeof(CPExceptions) == 4);

// One entry of the include list.
struct CPIncludeRec {
    Str255 title;
    SmallInt kind = 0;
    SmallInt number = 0;
    bool include = true;
};

constexpr SmallInt kCertifiedPayrollDialog = 9409;
constexpr const char* kCertifiedPayrollPrefs = "Cert. Payroll Prefs";

// The include list: the six general pay lines, the income sources and the
// deduction types, each included unless the prefs file names it.
extern std::vector<CPIncludeRec> FLEXREPORTS_FIRSTDOWNLOAD;

Str255 FLEXREPORTS_GETPROPERTITLE(SmallInt kind, SmallInt number);
bool FLEXREPORTS_CHECKCPINCLUDE(SmallInt kind, SmallInt number);
void FLEXREPORTS_DOWNLOADLIST();
// Stores the excluded entries of the list; the first failure's code.
OSErr FLEXREPORTS_WRITEOUTCPINCLUDES();
void FLEXREPORTS_KILLLIST();
// Dialog 9409: the list of items to show and whether employees without pay
// are printed; true when the user confirmed (the list is then stored).
bool FLEXREPORTS_LIMITCPREPORT(bool& printWithoutPay);
void FLEXREPORTS_CERTIFIEDPAYROLLREPORT(WhereMode where, const FSSpec& listSpec);

namespace flexreports {
// A social security number as the report shows it: only its last four digits.
Str255 MaskedSSN(const Str255& ssn);

// The straight and overtime hours (thousandths) of each of the seven days
// that end on the day of weekEnding, from the employee's time-card punches
// sorted by the company's time-card rules (double overtime counts as
// overtime). punched is false when no punch falls in those days; readError
// is the error of a punch file that exists but cannot be read.
struct WeekHours {
    LongWord firstDay = 0;
    bool punched = false;
    OSErr readError = 0;
    int64_t straight[7] = {};
    int64_t overtime[7] = {};
};
WeekHours PunchedWeek(const Str255& employee, LongWord weekEnding);
}  // namespace flexreports

// The cafeteria plan reports (22-24): variant 1 the use-it-or-lose-it
// notice, 2 the account summary, 3 the register detail; a page per employee.
constexpr SmallInt kFlexOptionsDialog = 9583;
extern SmallInt FLEXREPORTS_PERIODS;
// Loads the plan options, asking for them (dialog 9583) for the notice and
// whenever none are stored yet; false when the user cancelled.
bool FLEXREPORTS_GETFLEXOPTIONS(SmallInt variant);
// The employee has flex settings with a medical or dependent-care balance.
bool FLEXREPORTS_GONNALOSE(const Str255& employee);
void FLEXREPORTS_FLEXREPORTING(WhereMode where, const FSSpec& listSpec, SmallInt variant);

namespace flexreports {
// The account a pending claim counts in: 1 medical, 2 dependent care, 0
// neither. A claim marked for both counts once, in the medical account.
int SlotOfClaim(LongInt claimFlags);
// Pay periods in a year for a pay-period code; 0 for a code naming none.
int PeriodsPerYear(SmallInt payPeriod);
}  // namespace flexreports
