// The run of an EZ report: which employees and paychecks count, the pay
// dates of a report split by pay date, the figures of every cell of an
// employee or department row, and the output: the columns laid out across
// page widths and drawn as pages (printer, preview), or written as
// tab-separated text or as an HTML page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/EZBuilder.h"

// One column of one laid-out page.
struct PageVarRec {
    SmallInt kind = 0;
    SmallInt index = 0;
    SmallInt code = 0;      // value bit number (0 amount, 1 hours, 2 pay rate, 3 wages, 4 tips)
    int64_t cell = 0;       // the figure of the current row
    int64_t hours = 0;      // pay rate: the hours of the current row
    int64_t total = 0;      // the report total of the column
    SmallInt left = 0;      // left edge in points
    bool text = false;      // an employee-data column without values
};

// The employee selection of the run (in the company data folder).
extern FSSpec REPORTBUILDERUTILS_INPUTFILE;
// Fixed column width in points (0: widths from the content).
extern SmallInt REPORTBUILDERUTILS_GLOBALTABSIZE;
// The text output is an HTML page, opened in the browser when it is written.
extern bool REPORTBUILDERUTILS_ISHTML;
extern bool REPORTBUILDERUTILS_PREVIEWINBROWSER;

// Produces the loaded report.
void REPORTBUILDERUTILS_PRINTRBREPORT();
// Adds the pay dates of the selection to the pay-date list.
void REPORTBUILDERUTILS_DOWNLOADRBPERIODS(const FSSpec& selection);
void REPORTBUILDERUTILS_CHECKFORDL(LongWord date);
// The date test of the run's paychecks (year- and quarter-to-date: false).
bool REPORTBUILDERUTILS_INCLUDEINRBREPORT(LongWord date, bool yearToDate, bool quarterToDate, bool checkLevel);
// "…" at the end of a text that does not fit width + 10.
void REPORTBUILDERUTILS_RBSHRINKSTRING(Str255& text, SmallInt width);

namespace reportbuilder {
// The state of the run (one at a time).
struct RunState {
    ezbuilder::Definition def;
    LongInt where = 0;              // flags bits 0-2: printer, preview, text file
    std::vector<LongWord> periods;  // the pay dates, ascending, one per day
    std::vector<Str255> labels[4];  // incomes, deductions, employer-paid items, employee data
};
RunState& Run();
void ResetRun();
// The labels of a variables list of a category (as the builder shows them,
// unavailable rows led by a carriage return).
std::vector<Str255> VariableLabels(SmallInt kind, bool departmentMode);
// The page columns of the run's report for a usable width (0: unlimited).
std::vector<std::vector<PageVarRec>> FigurePages(SmallInt usableWidth);
// The cell texts of an employee row (false: the employee does not pass the
// criteria); of a department row over the employees of the list.
bool EmployeeRow(std::vector<PageVarRec>& columns, const Str255& employee, LongInt folder,
                 std::vector<Str255>& cells);
void DepartmentRow(std::vector<PageVarRec>& columns, const Str255& listName, LongInt folder,
                   const Str255& departmentName, SmallInt departmentNumber, std::vector<Str255>& cells);
// HTML text of a MacRoman text: UTF-8 with & < > " written as entities.
std::string HtmlText(std::string_view macRoman);
}  // namespace reportbuilder
