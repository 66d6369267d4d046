// Free-form reports: a layout of the layout editor ('PyRP') run over the
// employees. Each employee who passes the report criteria gets a band (the
// layout's body, Trunc(66 x page height) points tall) down the page or one
// per page, with totals lines after every "Total After" employees and at the
// end; to the preview, the printer or a tab-separated text file. Number
// fields take their figures from the employee's pay history; accumulator
// fields add up other fields; prompts ask the user.
//
// While a run lasts, a number field's value text (nameText) holds the
// employee's raw figure and its answer text (valueText) the raw running
// total since the last totals line, both as decimal integers (cents, or
// thousandths of hours); the band shows the value formatted.
#pragma once

#include "layout/TemplateFiles.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/Printing.h"
#include "reports/framework/ReportUtils.h"

// ---- Run state -------------------------------------------------------------------------------
extern WhereMode REPORTUTILS_REPWHEREMODE;      // destination, set by the caller
extern SmallInt REPORTUTILS_RCURRENTLINE;       // offset of the next band on the page
extern SmallInt REPORTUTILS_BOTOPAGE;           // lowest bottom of a band; -1 ends the run
extern SmallInt REPORTUTILS_RCPAPERHEIGHT;      // page height for placing the footer
extern SmallInt REPORTUTILS_PAGENUMBER;
extern SmallInt REPORTUTILS_PAGECOUNTER;        // employees since the last periodic totals line
extern bool REPORTUTILS_WENTTHROUGHONCE;        // the page has a band or totals line
extern bool REPORTUTILS_RHEADEREXISTS;
extern bool REPORTUTILS_RFOOTEREXISTS;
extern SmallInt REPORTUTILS_FURTHESTRIGHT;
extern bool REPORTUTILS_NEEDSOMENUMBERS;
extern bool REPORTUTILS_NEEDSOMEYTDS;
extern bool REPORTUTILS_DIDNTFINDANY;
extern SmallInt REPORTUTILS_TEXTFILEREFNUM;
extern bool REPORTPICKER_WASANERROR;

// Layout page flags (GLOBALVARIABLES_PAGEFLAG) the runner reads.
enum : LongInt {
    kFreeFormContinuous = 1L << 0,
    kFreeFormBands = 1L << 4,
    kFreeFormTotalsOnly = 1L << 5,
    kFreeFormBandsAndTotals = 1L << 6,
    kFreeFormPeriodicTotals = 1L << 7,
};

// Runs the loaded layout over the employees (a list file 'PrEz' or 'temp',
// or one employee file); the layout spec and settings are not read.
void REPORTPICKER_READYTHEREPORT(const FSSpec& employees, const FSSpec& layout, PMPrintSettings settings);
bool REPORTPICKER_WENEEDNUMBERS(TemplateHndl first);
bool REPORTPICKER_WENEEDYTDS(TemplateHndl first);
// One employee's band.
void REPORTPICKER_DOWNLOADDATA(const Str255& name, LongInt dirID);
// The layout's fields made ready for the final totals line.
void REPORTPICKER_DLTOTALSTUFF();
// The missing-files dialog (1219): true for "Continue".
bool REPORTPICKER_REPORTERRORS();
// Adds the employee's pay-history figures to the number fields of the layout.
void REPORTPICKER_ACCESSYTDINFO(const Str255& name, LongInt dirID);
bool REPORTPICKER_NOTHOURLY(LongInt flags);
// Accumulators: the band value (value text), the final totals value and the
// totals-line value (the field's number, 3 implied decimals).
void REPORTPICKER_FIGRACCUM(TemplateHndl accumulator);
void REPORTPICKER_FIGTACCUM(TemplateHndl accumulator);
void REPORTUTILS_FIGRTACCUM(TemplateHndl accumulator);
// Draws or writes one band (a working list) and one totals line.
void REPORTUTILS_PRINTREPORT(TemplateHndl first);
void REPORTUTILS_PRINTTOTALS(TemplateHndl first);
// A fixed-point number as text, with thousands separators unless the
// defaults turn them off; zero is "0.00".
void REPORTUTILS_MDOLLARTOSTRING(int64_t value, Str255& text, SmallInt decimals);

namespace reportpicker {
// Whether the field takes its figure from the pay history.
bool IsNumberField(const TemplateRec& rec);
// One term of an accumulator's formula.
struct Term {
    SmallInt kind = 0, group = 0, item = 0;
};
// The terms of an accumulator: its loaded 'Acum' formula (a digits-only
// value text), else the formula written out in its value and answer texts
// ("kind,class,number," three numbers at a time). forTotals: a term named
// again in an 'Acum' formula counts once.
std::vector<Term> FormulaTerms(TemplateHndl accumulator, bool forTotals);
}  // namespace reportpicker
