// The forms-exchange export: a whole exchange file (ExchangeFile.h) for one
// government form of the forms program, or report 199 of the Reports window,
// from the company, an employee list and the employees' pay history for the
// report period (GLOBALVARIABLES_THEDATEMODE).
//
// The file holds Social Security numbers. It is made by the file layer, so
// it is the owner's alone (0600); callers that hand it to another program
// put it in the private exchange folder (yearend::ExchangeFolder,
// ExchangeFile.h) and delete it once it has been used.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

struct V9Register;

// Export switches (reset at program start; a form export sets them, report
// 199 only reads them).
extern bool RFUNIVERSALEXPORTER_G_NEWHIREFORM;
extern bool RFUNIVERSALEXPORTER_G_WRITINGBATCHOUF;
// The source of each paycheck's unemployment wage base: 1 gross pay, 2 the
// Medicare line's wages, 3 the state tax line's, 4 the federal tax line's;
// any other value leaves it at -1 cent.
extern SmallInt RFUNIVERSALEXPORTER_G_UIWAGESCOMEFROM;
// Whether the export is in W-2 mode (the form's name holds "W-2").
extern bool RFUNIVERSALEXPORTER_G_W2MODE;
// The pay-period code of the employee being written (NewRecord::payPeriod).
extern SmallInt RFUNIVERSALEXPORTER_G_OUFPAIDON;
// Tips paid so far in the paycheck being read (cents).
extern LongInt RFUNIVERSALEXPORTER_G_OUFTIPS;
// One flag per deposit kind (1..7): the kind's total was written in this export.
extern bool RFUNIVERSALEXPORTER_G_ALREADYRANDEPOSITLOOKUP[8];

// Writes the exchange file outSpec (an existing file of that name is
// replaced) for the form formName from listSpec: an employee list (type
// 'PrEz') or one employee file. year 0 exports the current report period;
// another year exports that tax year (the two comment lines first, CR LF
// line ends, every item). An empty form name writes the batch file of all
// forms. flag is not used. A form whose name holds "W-2" runs the W-2
// linking dialog first: Cancel returns false and writes no file. Otherwise
// true; file errors are left in GLOBALVARIABLES_THEERR
// (yearend::LastExportError tells whether the file was written whole).
bool RFUniversalExistingFile(FSSpec& outSpec, const FSSpec& listSpec, SmallInt year, const Str255& formName, bool flag);

// Report 199: asks for a file ("Save text file report as:") and the six
// item picks (dialog 10690), then writes VER, DAT, CMP, the pay-date totals
// and every employee of listSpec whose file exists, with every item, outside
// W-2 mode (its own switches, not those of the last form export); the "CMP"
// count is the number of employees written. where is not used.
void RFUNIVERSALEXPORTER_RFUNIVERSALEXPORT(WhereMode where, const FSSpec& listSpec);

// One employee (file name in the employee folder): 0 when written, -1 when
// the employee had nothing to export.
SmallInt RFUNIVERSALEXPORTER_WRITEEMPLOYEE(SmallInt refNum, const Str255& name, bool w2Mode);
// The pay-date lines: "GTO" over the employees of the list file spec (over
// the one employee when spec is an employee file), or, with oneEmployee,
// "GEN" for the employee whose file name is spec's name.
SmallInt RFUNIVERSALEXPORTER_WRITEGTOLINE(SmallInt refNum, const FSSpec& spec, bool oneEmployee, bool w2Mode);

// Report 199's item dialog: true for OK; the picks in RFUNIVERSALEXPORTER_MENUSELECTS.
bool RFUNIVERSALEXPORTER_GETMENUSELECTS();
extern SmallInt RFUNIVERSALEXPORTER_MENUSELECTS[6];

// Form switches.
bool RFUNIVERSALEXPORTER_RFSTRINGCONTAINS(const Str255& text, const Str255& part);
void RFUNIVERSALEXPORTER_BUILDOUFINCLUDES(const Str255& formName);
SmallInt RFUNIVERSALEXPORTER_RFGETUIWAGESSOURCE(const Str255& formName);

// Period helpers (GLOBALVARIABLES_THEDATEMODE).
bool RFUNIVERSALEXPORTER_THISDATEINCLUDEDRF(LongWord date);
bool RFUNIVERSALEXPORTER_THISDATEYTDPRIORTOCURRENT(LongWord date);
LongWord RFUNIVERSALEXPORTER_GETPAYPERIODSTART(LongWord date);
void RFUNIVERSALEXPORTER_CHECKWHETHERDATEHITSPP(LongWord date, SmallInt& month1, SmallInt& month2, SmallInt payPeriod,
                                                SmallInt& month3);
void RFUNIVERSALEXPORTER_RETURNHOURS(LongInt& hours, const Str255& name);
// The total of the check register's deposits of payment type kind + 2 for
// the report period, as money; "0.00" after the first call for a kind in an
// export (only the first "GTO" line carries the deposits).
Str255 RFUNIVERSALEXPORTER_RETRIEVEDEPOSIT(SmallInt kind);
// Whether a register entry's payment period falls in the report period.
bool RFUNIVERSALEXPORTER_DATEFALLSINRF(const V9Register& entry);
Str255 RFUNIVERSALEXPORTER_RETURNMIDDLENAMEFROMNAME(const Str255& name);

namespace yearend {
// The result of the last write of the last export (noErr when every write
// and the close succeeded).
OSErr LastExportError();
// Whether a pay history of an employee of the list (a list file, or one
// employee's file) holds a check dated in year.
bool YearHoldsPay(const FSSpec& listSpec, SmallInt year);
}  // namespace yearend
