// EZ reports: column reports the user puts together without a layout. A
// definition is a file of type 'PyRB' (the company's "Reports ƒ" or the
// shared "Shared Reports ƒ"): a header (title, flags, font name and size)
// and one RBuilderData per column, big-endian; its resources 'DOpt' 128 (one
// row per department) and 'Widt' 128 (a fixed column width in inches with 4
// implied decimals). The builder dialog (780) makes and edits definitions;
// a run gathers each employee's figures (or each department's) and hands the
// rows to the page output of ReportBuilderUtils.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"

// Value bits of a column.
enum : LongInt {
    kRBAmount = 1L << 0,
    kRBHours = 1L << 1,
    kRBPayRate = 1L << 2,
    kRBAppWages = 1L << 3,
    kRBAppTips = 1L << 4,
};
// Variable kinds of a column.
enum : SmallInt { kRBIncome = 1, kRBDeduction = 2, kRBEmployer = 3, kRBEmployeeData = 4, kRBFixedIncome = 8 };

#pragma pack(push, 2)
// One column of an EZ report (8 bytes, record type "RBuilderData").
struct RBuilderData {
    SmallInt kind = 0;   // kRB…
    SmallInt index = 0;  // item record number, employee-data variable 0-20, fixed income line 0-5
    LongInt bits = 0;    // value bits
};
#pragma pack(pop)
static_assert(sizeof(RBuilderData) == 8, "RBuilderData is stored as 8 bytes");

struct RBuilderRec;
using RBuilderHndl = RBuilderRec**;
struct RBuilderRec {
    RBuilderData data;
    RBuilderHndl next = nullptr;
};

// The columns of the report being built or run, in file order.
extern RBuilderHndl REPORTBUILDERUTILS_FIRSTRBHNDL;
// The folder in which a new report is saved.
extern LongInt EZBUILDER_THERBSAVEVOLUME;

// The builder: edits the report of the Reports list's selected row (in the
// folder with that directory id) or, with isNew or no selected row, starts
// a new one. True when a new report was saved.
bool EZBUILDER_BUILDEZREPORT(bool isNew, LongInt folder);
// A column's title: its variable's name and the names of its values.
Str255 EZBUILDER_RETURNVARIABLE(RBuilderHndl column);
// Rows of the variables list of a category (4: 19, two more are appended).
SmallInt EZBUILDER_SIZERBLIST(SmallInt kind);
void EZBUILDER_LOADRBLIST(bool departmentMode, ListHandle list, SmallInt kind);
// Rewrites the values list for availability mode 1, 2 or 3; true when an
// available row stays selected.
bool EZBUILDER_FILLLIST2(ListHandle list, SmallInt mode);
void EZBUILDER_OPENRBLIST(ListHandle list);
// The naming dialog (614); true with a name that may be used.
bool EZBUILDER_GETNEWRBNAME(Str255& name, SmallInt lookupResult);
// Runs an EZ report. From the Reports list: selection is the employee
// selection and carries the report's folder; from a bundle (fromBundle):
// selection names the report file itself and the employees are the list of
// the defaults.
void EZBUILDER_PREPAREEZREPORT(WhereMode where, const FSSpec& selection, bool byPayDate, bool fromBundle);

namespace ezbuilder {
// A definition as stored.
struct Definition {
    Str255 title;
    LongInt flags = 0;
    Str255 fontName;
    SmallInt fontSize = 0;
    std::vector<RBuilderData> columns;
    bool department = false;  // 'DOpt' 128
    bool fixedWidth = false;  // 'Widt' 128
    LongInt width = 0;        // inches, 4 implied decimals
};
// Reads a definition's data fork bytes (header and whole columns; a short
// header leaves its fields empty, a torn last column is left out).
Definition ParseDefinition(const std::string& bytes);
// Reads a definition file (both forks); fnfErr when it is missing.
OSErr ReadDefinition(const FSSpec& spec, Definition& def);
// Writes a definition beside the file and swaps it in when complete.
OSErr WriteDefinition(const FSSpec& spec, const Definition& def);
// Why a report name cannot be used as its file name in the folder (empty
// when it can): the messages of the naming dialog, and a name that is no
// good file name.
Str255 NameProblem(const Str255& name, LongInt folder);
// The name of the Reports list's selected row; false when none is selected.
bool SelectedReportName(Str255& name);
}  // namespace ezbuilder
