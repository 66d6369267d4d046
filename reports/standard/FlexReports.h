// The certified payroll report (report 34): each employee's pay of the
// report period by item, with the items a state asks for chosen in its
// dialog and kept in the reports folder's "Cert. Payroll Prefs".
#pragma once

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
}  // namespace flexreports
