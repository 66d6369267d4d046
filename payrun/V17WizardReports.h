// The process-payroll wizard's reports page (its fifth stage): the company's
// list of at most ten reports ('v17R' resources of the company file), each
// with its box, title, date and period, printed through the report framework
// in wizard mode; and the queue and time-card reports of the first stage.
#pragma once

#include <array>
#include <cstddef>

#include "platform/Controls.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One listed report, 296 bytes, the same in memory and in a 'v17R' resource.
struct v17PrintReportRec {
    Str32 title;      // 0: as the report catalogue names it; empty: an empty slot
    uint8_t pad;      // 33
    LongInt number;   // 34: the catalogue's report number (its low 16 bits are used)
    Str255 date;      // 38: the row's date text ("MM/DD/YY") when it was last printed
    SmallInt period;  // 294: the row's period choice (kReportPeriod...)
};
#pragma pack(pop)
static_assert(sizeof(v17PrintReportRec) == 296 && offsetof(v17PrintReportRec, number) == 34 &&
              offsetof(v17PrintReportRec, date) == 38 && offsetof(v17PrintReportRec, period) == 294);

// Period choices of a row (the values of its pop-up).
enum : SmallInt {
    kReportPeriodDay = 1,       // the day typed in the row's date
    kReportPeriodYear = 3,      // the year of the run
    kReportPeriodQuarter1 = 4,  // 4 to 7: the quarters of the run's year
    kReportPeriodJanuary = 8,   // 8 to 19: the months of the run's year
};
constexpr SmallInt kWizardReportSlots = 10;
// The report number of a government form, printed by the forms program.
constexpr LongInt kWizardFormsReport = 4444;

// The list of the open company: slot n at [n - 1]; used slots are contiguous from the first.
extern std::array<v17PrintReportRec, kWizardReportSlots> V17WIZARD_G_V17PPWIZREPORTS;
// The report being printed.
extern v17PrintReportRec V17WIZARD_G_V17PPWIZCURRENTREPORT;

// Sets a pop-up of the wizard's pages to choice (held to its menu), its title
// the chosen item's text.
void V17WIZARD_SETPOPUPCHOICE(ControlHandle popup, SmallInt choice);

// The date of the run: the pay-period ending date when checks are dated by
// it, else the check date; today when the run has no date yet.
LongWord V17WIZARD_RUNDATE();

// Reads the company's list; a company without 'v17R' resources (or whose file
// cannot be opened, which is logged) gets the five standard reports.
void V17WIZARD_LOADV17REPORTS();
// Writes the used slots as 'v17R' 128, 129, ... of the company file, in slot
// order, in place of those it held. A company file that cannot be opened or
// written is told and the result is false; nothing then lands in another file.
bool V17WIZARD_SAVEV17REPORTS();

// Stage 5 of the wizard window: builds the page and shows the list.
void V17WIZARD_OPENPPWIZARDREPORTSPAGE();
// Shows the list in the page; with resetDates each row's date becomes the
// run's date and its period the day (the quarter of the run's date for the
// forms program's 941).
void V17WIZARD_FILLV17REPORTSPAGE(bool resetDates);
// Items 69 and 70: adds a report chosen from the catalogue, removes one
// chosen from the list; each saves the list when something changed.
void V17WIZARD_ADDV17REPORT();
void V17WIZARD_DELETEV17REPORT();
bool V17WIZARD_SELECTV17REPORT();
bool V17WIZARD_SELECTV17REPORTTODELETE();
// Item 29 + 4k and rows 9 and 10 alike: the row's box toggles.
void V17WIZARD_TOGGLEV17REPORT(SmallInt item);

// The report framework's question in wizard mode: the current report's
// title, number and period, the period of GLOBALVARIABLES_THEDATEMODE set to
// match. The year (and the quarter a 941 row opens on) is the run's, never
// the clock's: a December payroll run in January reports December's year.
void V17WizardGetReportDetail(Str255& title, SmallInt& number, SmallInt& spare, SmallInt& quarter, SmallInt& month,
                              SmallInt& year, SmallInt& period, LongWord& firstDate, LongWord& lastDate);

// Item 18: runs the reports whose boxes are on, each on the screen, with
// every employee meeting the criteria; the defaults come back as they were.
// Nothing chosen is told, and false.
bool V17WIZARD_V17PRINTREPORTS();

