// The Reports tab of the main window: the catalogue of everything the user can
// run (built-in reports, EZ and free-form reports of the company and shared
// ones, government forms, report bundles), the dispatch that runs a report by
// its number, and the tab's own commands, item clicks, preview panel and date
// limiter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// ---- The catalogue -----------------------------------------------------------------------------

struct ReportCacheRec;
using ReportCacheHndl = ReportCacheRec**;

// Groups of catalogue entries.
enum : SmallInt {
    kReportGroupBuiltIn = 0,
    kReportGroupForm = 1,
    kReportGroupEZ = 2,
    kReportGroupFreeForm = 3,
    kReportGroupBundle = 4,
};
// Report numbers of the catalogue's file reports and forms (built-in reports
// carry the code of their item of the built-in report list).
enum : SmallInt {
    kReportEZ = 1111,
    kReportFreeForm = 2222,
    kReportForm = 4444,
    kReportBundle = 5555,
};

// One catalogue entry (memory only). The chain owns its records.
struct ReportCacheRec {
    PStr<100> title;       // what the Reports list shows in its first column
    PStr<32> name;         // file name, short form name or built-in title
    SmallInt group = 0;    // kReportGroup…
    SmallInt number = 0;   // the number the dispatch runs
    SmallInt formSetting = -1;  // a form's date-limiter setting; -1 for other entries
    ReportCacheHndl next = nullptr;
};

// Head of the catalogue (nil while empty).
extern ReportCacheHndl GLOBALVARIABLES_G_FIRSTREPORTCACHE;
// The report name a script asked for (read while GLOBALVARIABLES_G_SCRIPTINGON).
extern Str255 P7REPORTS_G_SCRIPTREPORTNAME;
// The report number of the row last handled by a click in the Reports list.
extern SmallInt P7REPORTS_G_OLDREPORT;
// The title of the report being run, as the generators print it.
extern Str255 REPORTUTILS_GLOBALREPORTNAME;

// One line of a forms index: up to ten fields of at most 50 characters.
struct BuildingBlock {
    PStr<50> fields[10];
};

// Builds the catalogue (appending to any chain already there).
void CacheReports();
// Disposes of the catalogue.
void KillReportsCache();
// Fills the Reports list with one category (1 forms, 2 built-in, 3 custom, 4 bundles).
void P7REPORTS_BUILDREPORTSLIST(SmallInt category);
// Appends the catalogue entries of a group selector to the Reports list
// (below 0: every entry, a separator row between groups; 3: EZ and free-form).
void P7REPORTS_BUILDREPORTSLISTFROMCACHE(SmallInt selector);
// The selected report (or the one a script names): its name and number.
bool P7REPORTS_RETURNREPORT(Str255& name, SmallInt& number);
// The number of the catalogue entry named by the script; -1 when none.
SmallInt P7REPORTS_LOOKUPSCRIPTREPORTNAME();
// False when the entry is excluded (or a form never listed).
bool P7REPORTS_NOTONEXCLUSIONLIST(const Str255& name, SmallInt number);
// Adds the report files of one folder: to the catalogue, or as rows of the Reports list.
void P7REPORTS_ADDREPORTSTOLIST(LongInt folder, SmallInt number, bool toCatalogue);
// Adds the forms of "Forms.txt" (human-resources forms or the others).
void P7REPORTS_READFORMSDOTTXT(bool toCatalogue, bool hrForms);
// Reads one line of a forms index; 0 when a line was read, else the file error.
SmallInt P7REPORTS_READBUILDINGBLOCK(SmallInt fileRef, BuildingBlock& block);
// Locates the forms program's support folder; false (and, when tellUser, the
// message alert) when it is not installed.
bool P7REPORTS_GETZERUVUFORMSFOLDER(SmallInt& volume, LongInt& dirID, bool tellUser = true);
// True when a form's category text begins with "HR:".
bool P7REPORTS_ISHRFORM(const Str255& category);

// ---- Dispatch ----------------------------------------------------------------------------------

// Runs the selected report: command 4 to a text file, 5 to the preview, any
// other to the printer; fromWizard: the pay-run wizard's report instead.
void P7REPORTS_HANDLEREPORTPREP(SmallInt command, bool fromWizard);
// Writes the list of the employees of one department (index counted from 0
// among the company's departments) under listName in the employee folder.
void P7REPORTS_CREATEDEPTLIST(const Str255& listName, SmallInt department);
// Writes "039816RFTemp": the entries of the named list that meet the criteria.
void P7REPORTS_CONVERTFORLIMITS(const Str255& listName);

namespace p7reports {
// Why P7REPORTS_RETURNDATES last refused the date limiter, naming the field
// (a range that ends before it begins); empty when it gave no reason.
Str255 DateLimiterProblem();
// When the government forms are missing because the forms program's support
// files are (the start-up says so only once), the text that says so; else empty.
Str255 MissingFormsText();
// What the last dispatch handed to a generator (for the tests): the report
// number, the destination (0 printer, 1 screen, 2 text file as WhereMode) and
// the employee selection's file name; number 0 when nothing ran.
struct DispatchRecord {
    SmallInt number = 0;
    int where = -1;
    Str255 selection;
    SmallInt quarter = 0, month = 0, year = 0;
    LongInt job = -3;  // the job costing reports' job filter (-3 every job)
};
const DispatchRecord& LastDispatch();
// The generators the dispatch calls for the built-in reports; tests
// put stand-ins here (GLOBALVARIABLES_RESETALL puts the real ones back).
struct Generators {
    void (*print941)(SmallInt quarter, SmallInt year, SmallInt month);
    void (*payrollSummary)(uint8_t where, const FSSpec& file, bool payHistory, bool newEmployeeSettings);
};
Generators& GeneratorsInUse();
// True for the built-in reports that also print from a bundle: 4 to 18, 22
// to 26, 29 to 33 and 41 to 44.
bool IsListedReport(SmallInt number);
// Runs one of those reports exactly as the dispatch does: option is the
// Reports tab's check box 23, scopeList its list scope (report 8's totals);
// ran is called just before the generator. False when nothing ran (another
// number, or a time-card report the time-card rules refuse with alert 723).
bool RunListedReport(SmallInt number, uint8_t where, const FSSpec& list, bool option, bool scopeList, bool fromWizard,
                     const std::function<void()>& ran);
// A report file (an EZ or free-form report, a bundle) was written, renamed or
// removed: the catalogue, once built, is built again, and the Reports tab,
// when it is shown, lists its category from it.
void ReportFilesChanged();
// The number of the built-in report that had the title (case and marks
// ignored) before it was named for the report it prints, so that what was
// saved with that title (a bundle, a script) still names it; 0 for none.
SmallInt FormerReportNumber(const Str255& title);
// Whether a report saved by its title and kind (in the list of hidden
// reports, in a bundle) is the report listed by `title` with `kind`: the
// same title (case and marks ignored), or for a built-in report (kind 1)
// the title it had before it was named for what it prints.
bool SavedReportIs(const Str255& saved, SmallInt savedKind, const Str255& title, SmallInt kind);
}  // namespace p7reports

// ---- The Reports tab ---------------------------------------------------------------------------

void P7REPORTS_HANDLEREPORTSICONCOMMAND(SmallInt command);
void P7REPORTS_HANDLEREPORTSDIALOG(SmallInt item, const EventRecord& event);
void P7REPORTS_HANDLEREPORTPREVIEWUPDATE(SmallInt number, const Str255& title);
void P7REPORTS_SETRFDATEMENU(const Str255& formFile, const Str255& formSetting);
void P7REPORTS_HIDENONHROPTIONS();
// Reads the date limiter into period values and the report date limit.
bool P7REPORTS_RETURNDATES(SmallInt& quarter, SmallInt& month, SmallInt& year, SmallInt& choice, LongWord& firstDate,
                           LongWord& lastDate);
// The year typed in main-window item (item + 8), or -1.
SmallInt P7REPORTS_RETURNYEAR(SmallInt item);
// First and last day (at 00:00:01) of a year (kind 1), quarter (2) or month (3).
LongWord P7REPORTS_GETDMFIRSTDAY(SmallInt kind, SmallInt year, SmallInt quarter, SmallInt month);
LongWord P7REPORTS_GETDMLASTDAY(SmallInt kind, SmallInt year, SmallInt quarter, SmallInt month);

namespace p7reports {
// The column-0 text of the Reports list's selected row; false when none is selected.
bool SelectedReportName(Str255& name);
// The year a year text stands for (the rule of P7REPORTS_RETURNYEAR), or -1.
SmallInt YearOfText(const Str255& text);
// The date pop-up's choice before the human-resources forms were shown (0: none).
SmallInt& DateChoiceBeforeHR();
// Days of a month of a year.
SmallInt DaysInMonth(SmallInt year, SmallInt month);
}  // namespace p7reports
