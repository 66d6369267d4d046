// Job costing: the job report pop-up menu that the main program installs, and
// the income overrides with the job settings that they give the loaded
// employee's incomes.
//
// An income override ('IcOR', IncomeOverrideRec) belongs to one income source:
// the job the income is charged to by default, the state whose withholding
// goes with the income, and the rates of the income's two shift
// differentials. The item's own copy lies in the resource fork of the income
// item file; each employee who has the income keeps a copy of his own in the
// resource fork of his employee file (its id in OtherRecord::overrideID, 0
// none), and that copy is the one a paycheck uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/MacTypes.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/Resources.h"

struct YTDRecord;

// The job report pop-up (menu 9413), a hierarchical menu; nil until start-up loads it.
extern MenuRef JOBCOSTING_JOBREPORTPOPUP;
constexpr SmallInt kJobReportPopupMenu = 9413;

// ---------------------------------------------------------------------------
// Income overrides.

#pragma pack(push, 2)
// 'IcOR' id 128 and up (handle type "IncomeOverrideHndl", 54 bytes).
struct IncomeOverrideRec {
    LongInt diff1Percent;   // 0: differential 1, custom: percent of the income's rate (150 = 150 %)
    LongInt diff1Amount;    // 4: differential 1, custom: whole currency units added to the rate
    LongInt diff2Percent;   // 8: differential 2: as diff1Percent
    LongInt diff2Amount;    // 12: differential 2: as diff1Amount
    LongInt overrideFlags;  // 16: choice bits (kOverride… below)
    LongInt jobId;          // 20: the income's default job, 0 none
    PStr<5> workState;      // 24: empty, or a state abbreviation in its first two characters
    LongInt reserved1;      // 30: 0
    LongInt reserved[5];    // 34: 0
};
#pragma pack(pop)
static_assert(sizeof(IncomeOverrideRec) == 54, "IncomeOverrideRec is stored as 54 bytes");
static_assert(offsetof(IncomeOverrideRec, diff1Amount) == 4 && offsetof(IncomeOverrideRec, diff2Percent) == 8 &&
              offsetof(IncomeOverrideRec, diff2Amount) == 12 && offsetof(IncomeOverrideRec, overrideFlags) == 16 &&
              offsetof(IncomeOverrideRec, jobId) == 20 && offsetof(IncomeOverrideRec, workState) == 24 &&
              offsetof(IncomeOverrideRec, reserved1) == 30 && offsetof(IncomeOverrideRec, reserved) == 34);

// Bit numbers of IncomeOverrideRec::overrideFlags (bit 0 the least significant).
// Differential 2 uses the same layout shifted up by kOverrideDiff2Shift.
enum : SmallInt {
    kOverrideDiffOff = 0,         // the differential is off
    kOverrideTimesOneHalf = 1,    // rate × 1.5
    kOverrideTimesTwo = 2,        // rate × 2.0
    kOverrideTimesTwoHalf = 3,    // rate × 2.5
    kOverrideTimesThree = 4,      // rate × 3.0
    kOverrideCustom = 5,          // custom, chosen by the four bits below
    kOverridePercent = 10,        // rate × percent / 100
    kOverridePercentPlus = 11,    // rate × percent / 100 + amount
    kOverrideRate = 12,           // the rate itself
    kOverrideRatePlus = 13,       // rate + amount
    kOverrideDiff2Shift = 15,
};

// The flags of a record that is not stored: both differentials off, custom
// choice the rate itself (bits 0, 12, 15 and 27).
constexpr LongInt kDefaultOverrideFlags = 0x08009001;
// The smallest id of a stored override.
constexpr SmallInt kFirstIncomeOverrideID = 128;

// The record an override reads as when none is stored.
IncomeOverrideRec JOBCOSTING_DEFAULTINCOMEOVERRIDE();

// The override with that id: from the resource fork of "Income Sources" (the
// payroll-item folder) when fromItemFile is true; else from the named
// employee's file in the folder of the employee files (GLOBALVARIABLES_MAINVREFNUM,
// or the employee folder of the folder table before any employee was loaded),
// or, for an empty name, from the file of the loaded employee (the DefaultBlock
// file-table entry). Id 0, a missing or damaged resource, or a file whose
// resource fork cannot be opened give the default record; no other file's
// resources are ever looked at.
IncomeOverrideRec JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt id, bool fromItemFile, const Str255& employee);

namespace jobcosting {
// The override 'IcOR' id of the current resource file, in host order; false
// when it is missing or damaged.
bool ReadOverrideOfCurrentFile(SmallInt id, const Str255& fileName, IncomeOverrideRec& out);
}  // namespace jobcosting

// Writes rec as 'IcOR' id to the income item file (the DefaultBlock's income
// item entry, payroll-item folder) when toItemFile is true, else to the loaded
// employee's file (the DefaultBlock's employee entry). An id of 0 is first
// replaced by a new id of 128 or more that the file does not use yet, returned
// through id. When the file's resource fork cannot be opened or the write
// fails, nothing is written, id is left as it was, and the failure goes to the
// diagnostic log.
void JOBCOSTING_UPDATEINCOMEOVERRIDE(SmallInt& id, bool toItemFile, const IncomeOverrideRec& rec);

// Sets the working fields of every income of the loaded employee that has an
// override (GLOBALVARIABLES_FIRSTINCOME, overrideID not 0) from the employee's
// copy: linkedItem (the state-tax deduction whose title begins with the work
// state), jobId, diff1On / diff2On and, for a differential that is on,
// diff1Rate / diff2Rate in cents per hour.
void JOBCOSTING_CONFIGUREJOBSETTINGS(const Str255& employee);

// ---------------------------------------------------------------------------
// The job list.
//
// Each job of the company is a 'Jobs' resource (JobInfoRec) in the resource
// fork of the company file; a deleted job moves to a 'dJbs' resource of the
// same fork. Pay-history lines, income overrides and allocations refer to a
// job by its 32-bit id only (0 no job).

constexpr ResType kJobsType = FourCC("Jobs");
constexpr ResType kDeletedJobsType = FourCC("dJbs");
constexpr ResType kJobAllocationType = FourCC("Jbcs");
constexpr ResID kFirstJobResID = 128;

#pragma pack(push, 2)
// 'Jobs' and 'dJbs' (handle type "JobInfoHndl", 310 bytes).
struct JobInfoRec {
    PStr<50> title;         // 0
    uint8_t pad51;
    PStr<5> code;           // 52: written empty
    PStr<200> description;  // 58
    uint8_t pad259;
    PStr<40> spare;         // 260: written empty
    uint8_t pad301;
    LongInt flags;          // 302: bit 0 the job is inactive
    LongInt jobId;          // 306: 1 or more
};
#pragma pack(pop)
static_assert(sizeof(JobInfoRec) == 310, "JobInfoRec is stored as 310 bytes");
static_assert(offsetof(JobInfoRec, code) == 52 && offsetof(JobInfoRec, description) == 58 &&
              offsetof(JobInfoRec, spare) == 260 && offsetof(JobInfoRec, flags) == 302 &&
              offsetof(JobInfoRec, jobId) == 306);

enum class JobStatus : SmallInt { Active = 0, Inactive = 1, Deleted = 2 };

// One job of the in-memory list.
struct JobListRec;
using JobListHndl = JobListRec**;
struct JobListRec {
    PStr<50> title;
    PStr<200> description;
    SmallInt menuNumber;  // 1-based alphabetical position of the title
    LongInt jobId;        // -1 for a job added in the editor and not yet saved
    LongInt flags;        // the stored flags; bit 31 marks a job chosen for an allocation
    JobListHndl next;
};

// The job list of the open company, in the order of its resources; nil when it has none.
extern JobListHndl JOBCOSTING_FIRSTJOB;
// Items of the job menus before the first job.
constexpr SmallInt kFixedJobMenuItems = 3;

// Rebuilds the list from the company file, numbers it and rebuilds both menus.
void JOBCOSTING_DLJOBLIST();
// Disposes of the list.
void JOBCOSTING_KILLJOBLIST();
// Rebuilds the job menus (from item 4 on) from the list.
void JOBCOSTING_SETUPJOBLISTMENU();
// Fills a job menu from item 4 on: one item per job, at its menu number + 3,
// its title taken literally.
void JOBCOSTING_FILLJOBMENU(MenuRef menu);
// The id of the job at menu item `item` (menu number + 3); 0 when none.
LongInt JOBCOSTING_RETURNJOBFROMMENUITEM(SmallInt item);
// The menu item (menu number + 3) of a job; 0 when the job is not in the list.
SmallInt JOBCOSTING_RETURNMENUITEMFROMJOB(LongInt id);
// The id of the job with that title (ignoring case and diacritical marks); -1 when none.
LongInt JOBCOSTING_SEARCHFORJOB(const Str255& title);
// The title of the job with that id; "None" when no job has it.
Str255 JOBCOSTING_RETURNJOBTITLEFROMID(LongInt id);
// Looks a job up among the deleted jobs and then the jobs of the company file.
bool JOBCOSTING_RETURNJOBINFO(LongInt id, Str255& title, Str255& description, JobStatus& status);
// True when the job at the list position may be deleted; otherwise the person
// is told why (alert 1045) and the answer is false.
bool JOBCOSTING_CHECKJOBUSED(SmallInt position);
bool JOBCOSTING_JOBASSIGNED(LongInt id);
void JOBCOSTING_CHECKFOROVERRIDECONVERSION();

// ---------------------------------------------------------------------------
// Job list editor (storage side).

// Writes the in-memory list as the 'Jobs' resources of the company file: the
// jobs in list order; a new job (id -1) gets 1 + the highest id among the
// 'Jobs' and 'dJbs' resources. False when the company file could not be written.
bool JOBCOSTING_V14SAVEJOBSLIST();
// Deletes the job at the list position from the company file (it moves to
// 'dJbs'), when JOBCOSTING_CHECKJOBUSED allows it; the change is one write.
bool JOBCOSTING_V14DELETEJOB(SmallInt position);

// ---------------------------------------------------------------------------
// Job-cost allocation of a check line.

#pragma pack(push, 2)
// One entry of an allocation as stored in a 'Jbcs' resource (handle type "JobAssignHndl", 16 bytes).
struct JobAssignStored {
    LongInt jobId;
    LongInt share;       // cents, or hundredths of a percent when shareFlags bit 0 is set
    LongInt shareFlags;  // bit 0: share is a percent
    uint32_t next;       // not meaningful in the stored form
};
#pragma pack(pop)
static_assert(sizeof(JobAssignStored) == 16, "JobAssignRec is stored as 16 bytes");

// One entry of an allocation in memory (the chain hangs on a line's overrideData).
struct JobAssignRec;
using JobAssignHndl = JobAssignRec**;
struct JobAssignRec {
    LongInt jobId;
    LongInt share;
    LongInt shareFlags;
    JobAssignHndl next;
};
constexpr LongInt kShareIsPercent = 1;
constexpr LongInt kWholeShare = 10000;  // 100.00 %

// A one-entry allocation: the whole line (100.00 %) to the job.
JobAssignHndl JOBCOSTING_NEWJOBASSIGNMENT(LongInt jobId, LongInt share = kWholeShare,
                                          LongInt shareFlags = kShareIsPercent);
// An allocation as the opaque handle a check line carries, and back.
inline Handle AsLineHandle(JobAssignHndl h) { return reinterpret_cast<Handle>(h); }
inline JobAssignHndl AsJobAssign(Handle h) { return reinterpret_cast<JobAssignHndl>(h); }
// A copy of an allocation.
JobAssignHndl JOBCOSTING_COPYJOBCOSTLIST(JobAssignHndl chain);

// The allocation of a stored line from its job key: a key above 0 gives the
// whole line amount to that job, 0 none, a negative key reads 'Jbcs' |key| of
// `file` (empty: the loaded employee's pay history; "Payroll Queue"; any
// other name gets ".RECS"). openFile false works on the current resource file.
void JOBCOSTING_V14LOADJOBHANDLES(LongInt key, LongInt lineAmount, JobAssignHndl& chain, const Str255& file,
                                  bool openFile);
// Stores an allocation and gives the line's new key (0 for no allocation, the
// job's id for one entry, minus a new 'Jbcs' id for several). With keepOld
// false an earlier 'Jbcs' of the same file named by a negative key is
// replaced. A save that fails gives 0.
void JOBCOSTING_V14SAVEJOBHANDLES(LongInt& key, JobAssignHndl chain, const Str255& file, bool keepOld, bool openFile);
// The hours (thousandths) of the line that fall to the entry's job.
LongInt JOBCOSTING_V14FIGUREHOURSFROMAMOUNT(JobAssignHndl entry, const YTDRecord& line);
namespace jobcosting {
// numerator / denominator rounded to the nearest whole, halves away from zero; 0 for a zero denominator.
int64_t RoundedRatio(int64_t numerator, int64_t denominator);
}  // namespace jobcosting
// Disposes of every entry; the chain becomes nil.
void JOBCOSTING_V14DELETEJOBCOSTLIST(JobAssignHndl& chain);

// ---------------------------------------------------------------------------
// Job list editor (the window, dialog 15300).

// The open editor: its window and scroll bar (value: the list position of the
// first visible job), the list area, the column heads and the two columns.
extern DialogPtr JOBCOSTING_V14JOBSDIALOG;
extern ControlHandle JOBCOSTING_V14JOBSSCROLL;
extern Rect JOBCOSTING_V14JOBSAREA;
extern Rect JOBCOSTING_V14JOBSHEADERAREA;
extern Rect JOBCOSTING_V14JOBSLEFTAREA;   // the title column
extern Rect JOBCOSTING_V14JOBSRIGHTAREA;  // the description column
extern Rect JOBCOSTING_V14JOBSHEADERLEFT;
extern Rect JOBCOSTING_V14JOBSHEADERRIGHT;
// The job being edited (nil: the empty line below the last job), and whether
// its description (true) or its title is.
extern JobListHndl JOBCOSTING_V14JOBSCURRENTHNDL;
extern bool JOBCOSTING_V14JOBSEDITINGRIGHT;
// Choosing mode: a first column ticks the jobs that share a check line.
extern bool JOBCOSTING_V14SHOWASSIGNCOLUMN;
// The list position of the line last clicked or reached with Tab (the number
// of jobs for the empty line); -1 when none.
extern SmallInt JOBCOSTING_V14GLOBALLINESELECTED;

// Runs the editor in its plain mode.
void JOBCOSTING_EDITJOBLIST();
// Runs the editor; OK writes the list. In choosing mode the allocation is
// replaced by the ticked jobs in list order, each keeping the share it had
// (0 for a job newly ticked). The list is reloaded from the file at the end.
void JOBCOSTING_V14EDITJOBSLIST(bool choosing, JobAssignHndl& allocation);
// Stores the field's text into the current job (a new job at the end of the
// list for the empty line); an empty title stores nothing.
void JOBCOSTING_V14SAVEJOBUPDATE();
// Window routines: the areas from items 5, 6, 8 and 9; the layout after a
// resize; the scroll bar; drawing the list; the field over a cell; the lines
// visible (countOnly false also brings the empty line below the last job into
// view); a job's visible line (0 when not shown) and a visible line's job (nil
// below the last job; it sets JOBCOSTING_V14GLOBALLINESELECTED).
void JOBCOSTING_V14SETUPJOBTEXTS();
void JOBCOSTING_V14RESETJOBSWINDOW();
void JOBCOSTING_V14SETUPJOBSCROLL();
void JOBCOSTING_V14SETJOBSCROLLVALUE();
void JOBCOSTING_V14DRAWJOBAREA();
void JOBCOSTING_V14CREATEJOBBASSTEXT(JobListHndl job, bool right);
SmallInt JOBCOSTING_V14COUNTMAXJOBSINWINDOW(bool countOnly);
SmallInt JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBHNDL(JobListHndl job);
JobListHndl JOBCOSTING_V14FIGUREJOBHNDLFROMDISPLAYLINE(SmallInt line);
void JOBCOSTING_V14HANDLEJOBSCROLL(ControlHandle control, ControlPartCode part);

// The allocation window (dialog 15301): divides one check line among jobs.
// It works on a copy of the chain; OK keeps the edited chain (every entry's
// shareFlags bit 0 from the amounts/percents choice; what is left to divide
// need not be 0) and, on the Pay History tab, marks the check as edited.
// Cancel leaves the chain as it was. True on OK.
bool JOBCOSTING_V14HANDLEJOBCOSTING(JobAssignHndl& chain, const YTDRecord& line);
// Its routines: the areas from items 19, 20, 22 and 23 and the scroll bar;
// the list drawn; the field over an entry's share; the visible lines; an
// entry's visible line (0 when not shown) and a line's entry; the two totals
// (items 15 and 16); the field's text stored as cents or hundredths of a
// percent; a job's title by id (empty when not in the list).
void JOBCOSTING_V14INITJOBCOSTWINDOW();
void JOBCOSTING_V14SETUPJOBCOSTSCROLL();
void JOBCOSTING_V14SETJOBCOSTSCROLLVALUE();
void JOBCOSTING_V14DRAWJOBCOSTAREA();
void JOBCOSTING_V14CREATEJOBCOSTBASSTEXT(JobAssignHndl entry);
void JOBCOSTING_V14HANDLEJOBCOSTSCROLL(ControlHandle control, ControlPartCode part);
void JOBCOSTING_V14RESETJOBCOSTWINDOW();
SmallInt JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW();
SmallInt JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBCOSTHNDL(JobAssignHndl entry);
JobAssignHndl JOBCOSTING_V14FIGUREJOBCOSTHNDLFROMDISPLAYLINE(SmallInt line);
void JOBCOSTING_V14JOBCOSTRECALCULATE();
void JOBCOSTING_V14SAVEJOBCOSTUPDATE();
Str255 JOBCOSTING_V14GETJOBCOSTJOBTITLE(LongInt id);
void JOBCOSTING_V14JOBCOSTBELOWJOBCREATIONABOVE();

struct BassText;
namespace jobcosting {
// The font of the job lists' rows, and a text cut to fit a width in it.
void UseJobListFont();
Str255 FittedText(const Str255& text, SmallInt width);
// What the two job windows share: the one text field over a cell (its text
// selected, active; nil when memory runs out); a typed character put into the
// field when its rules take it (true then); a click on a list's scroll bar
// (the thumb redraws the list when let go, the arrows and page parts step with
// the action); and the events of a window's loop that are neither keys nor
// clicks (its own update drawn by draw, another window's by DotheUpdate, a
// resume bringing the program to the front).
BassText** OpenCellField(const Rect& cell, Byte inputKind, Byte maxLength, SmallInt just, const Str255& text);
bool TypeIntoField(BassText** field, const EventRecord& event);
void TrackListScroll(ControlHandle bar, Point local, ControlPartCode hit, ControlActionUPP action, void (*redraw)());
void HandleWindowEvent(const EventRecord& event, WindowPtr own, void (*draw)());
}  // namespace jobcosting

// ---------------------------------------------------------------------------
// The job costing report.

// Whether a check date passes the report date filter (GLOBALVARIABLES_THEDATEMODE).
bool JOBCOSTING_V14THISDATEINCLUDED(LongWord date);
// The title of income item `index` (0-based) of "Income Sources"; "<<unknown>>" when it cannot be read.
Str255 JOBCOSTING_V14RETURNISTITLEFROMID(SmallInt index);
// The report, per job (jobFilter -3 every job, 0 the income charged to no
// job, else one job), for the employee file or employee list file, in its
// detail or summary form, to the printer (0), the screen (1) or a text file (2).
void JOBCOSTING_V14JOBCOSTINGREPORT(uint8_t where, LongInt jobFilter, const FSSpec& employees, bool detail);
void V14JobCostingReport(uint8_t where, LongInt jobFilter, const FSSpec& employees, bool detail);

// ---------------------------------------------------------------------------
// Conversions of stored files to a newer layout (none is needed: every
// conversion leaves its file as it is).

// The status window of a conversion (dialog 9401), nil while closed.
extern DialogPtr JOBCOSTING_CONVERTSTATUSDLOG;
// "OpenDialog" opens the status window, "CloseDialog" closes it, any other
// text becomes its message (item 4).
void JOBCOSTING_UPDATECONVERTSTATUSDLOG(const Str255& text);
// Visits every layout file ('PyRP', 'PrLo') of the folder (a reference number).
void JOBCOSTING_CONVERTTEMPLATEFOLDER(SmallInt folder);
void JOBCOSTING_CONVERTTEMPLATE(const Str255& fileName, SmallInt folder);
// Visits every employee file ('Pr01', 'PrSA') of the employee folder.
void JOBCOSTING_CONVERTEMPLOYEEFOLDER();
void JOBCOSTING_CONVERTEMPLOYEEFILEVERSION1(const Str255& fileName);
void JOBCOSTING_CONVERTGLOBALFILEVERSION1(const Str255& fileName);
void JOBCOSTING_CONVERTSTOREDPAYMENTS();
void JOBCOSTING_CONVERTSTARTERFILE();
void JOBCOSTING_HANDLEEXTENSIONSWARNING();
