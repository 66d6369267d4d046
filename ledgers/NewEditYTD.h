// Correcting a posted check of the Pay History tab: loading it with the rate
// of each pay line, and saving the corrected check back into the employee's
// pay history with one "Payroll Log" line per changed value.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"

struct V9Register;
struct LiabilityRegister;

namespace neweditytd {

// One line of the check being corrected: the stored row as edited, and the
// rates of its parts (cents per hour) for the screen.
struct EditLine {
    YTDRecord row{};
    std::string name;
    LongInt rate = 0;
    LongInt overtimeRate = 0;
    LongInt doubleOvertimeRate = 0;
    // The item's totals before this check (payroll year and fiscal year).
    int64_t ytdAmount = 0;  // the year's totals before the check, in 64 bits
    int64_t ytdHours = 0;
    int64_t fytdAmount = 0;
    int64_t fytdHours = 0;
};

// A posted check on screen: its 'YTDs' id, its index (dates, check number and
// hours blocks, edited in place) and its lines in file order.
struct EditedCheck {
    SmallInt id = 0;
    YTDIndexRec index{};
    std::vector<EditLine> lines;
};

// The rate in cents per hour of amount cents over hours thousandths, rounded
// half away from zero; 0 when either is 0 or the hours are negative.
LongInt RateOf(LongInt amount, LongInt hours);

// The name of a line: the built-in pay lines by code, other lines by the
// title of their item in the company's item file of their kind (by kind and
// item index when it cannot be read).
std::string LineName(const YTDRecord& row);

// The rate a stored pay line is shown with, in cents per hour: hourly lines
// (type-word bit 1, 18 or 19) amount over hours (a positive amount without
// hours counts as 1.000 hours), other lines their amount. Deductions and
// employer items have none (0).
LongInt ShownRate(const YTDRecord& row);

// Loads the check with 'YTDs' id of the employee file's pay history. An
// hourly line with a positive amount and no hours is given 1.000 hours.
// Each line gets the totals of its item before the check (AddTotalsBefore).
OSErr LoadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, EditedCheck& check);

// Adds to each line of check the rows of every check of history whose Date 1
// is earlier than the check's Date 2 with the line's kind and item: the
// payroll-year totals for Date 1 in the year of the check's Date 1 (the
// payroll year while the check is on screen), the fiscal-year totals
// for Date 1 in the fiscal year; an income counting its hours over the
// anniversary year (method bit 20) takes its hours from the anniversary year.
void AddTotalsBefore(const std::vector<setprintunit::PostedCheck>& history, EditedCheck& check);

// The net pay of a check's rows in cents: incomes and built-in lines not paid
// outside the check (method bits 11 and 15 clear) with all their parts, less
// the deductions.
LongInt NetPayOfRows(const std::vector<YTDRecord>& rows);

// The change-log lines of edited against the stored check (index values,
// then every stored row against the first edited line of its kind and item).
std::vector<std::string> ChangeLines(const setprintunit::PostedCheck& stored, const EditedCheck& edited);

// The rows of a check as posting stores them: the lines that RowIsStored
// keeps (a line left empty, such as an item of a check entered by hand that
// was not filled in, is not stored), in order.
std::vector<YTDRecord> StoredRows(const EditedCheck& check);

// Stores the job allocation of every line on screen (kinds other than 2, 3
// and 8) in the employee's pay history and gives its row the new job key.
// replace: the check is saved over itself, so an allocation's earlier
// 'Jbcs' resource goes; else (a copy) the earlier one stays with its check.
// False when an allocation could not be stored.
bool SaveJobAllocations(EditedCheck& check, const Str255& employeeFile, bool replace);

// Saves edited over the stored check (its StoredRows): logs "Modified pay history record of
// <Date 2> for "<employee>" by <who>", then each change, then writes the
// rows and index beside the old file and swaps them in. On a failure the pay
// history is as it was and the failure is logged too.
OSErr SavePostedCheck(const Str255& employeeFile, LongInt folder, const EditedCheck& edited,
                      const std::string& employeeName, const std::string& who);

// A posted check as the registers know it: its check number, its Date 1 and
// its rows.
struct RegisteredCheck {
    LongInt number = 0;
    LongWord date = 0;
    std::vector<YTDRecord> rows;
};

// Brings the registers in line with a posted check of payee (of the employee
// file `employee` of folder) that was `before` and is now `after` (no before:
// a check just written; no after: a check taken out). The paycheck entry of
// before (found by PaycheckOwner in the check register it was posted to)
// gets after's number, date and net pay, or is voided without after; a check
// without an entry gets one in the current check register (a new check
// always, an edited one when it has a net pay). Every liability register:
// before's rows of payee go and after's rows with an amount come in at their
// date (found by PaycheckOwner); a register whose rows of the check stay the
// same is not touched.
// Each change is logged as a line of the "Payroll Log". noErr, or the first
// failure (the other registers are still worked); no check register file is
// no failure.
OSErr FollowInRegisters(const std::optional<RegisteredCheck>& before, const std::optional<RegisteredCheck>& after,
                        const Str255& payee, const Str255& employee = Str255(), LongInt folder = 0);

// ---- The check on screen (the globals of the Pay History tab) ----

// The employee shown on the tab (the tab's name; empty without a tab), the
// folder of the employee files, and the employee's master record read from
// the employee file (noErr, or why it could not be read).
Str255 TabEmployee();
LongInt EmployeeFolder();
OSErr ReadMasterRecord(NewRecord& rec);
// The payee of the employee's register entries: the name in the master record
// (the tab's name when the file cannot be read).
Str255 TabPayee();

// Puts check on screen: its lines become the chain of GLOBALVARIABLES_FIRSTYTD
// (which must be empty), its number and dates the date globals, its index the
// hours blocks of GLOBALVARIABLES_THECURRENTYTDINDEX. The rate of a pay line
// takes the place of its third figure.
void PutOnScreen(const EditedCheck& check);
// Gives a line on screen another job allocation: the chain becomes the
// screen's (it is let go with the screen's lines), the line's earlier one is
// let go now.
void ReplaceLineAllocation(YTDRecInMemHndl line, JobAssignHndl chain);
// The check on screen as check `id` over its stored form: the index with the
// number, dates and hours blocks of the globals, and the lines of the chain.
// A pay line whose rate is the one it was shown with keeps its stored third
// figure; a changed rate is stored in thousandths of a cent.
EditedCheck OnScreen(SmallInt id, const setprintunit::PostedCheck& stored);
// The tab's scroll bar set for lineCount lines of which `parts` overtime and
// double-overtime parts (rows: 2 + lines + parts + 8 + 4 + 4 with the
// vacation-hours option + 4; visible (window height - 97) div 12).
void SetCheckScrollBar(SmallInt lineCount, SmallInt parts);
// Whether the vacation-hours option of the defaults is on.
bool VacationHoursOn();

// ---- Whose a paycheck's entries are (ledgers/NewEditYTDDelete.cpp) ----

// A paycheck's check-register entry and its liability rows carry its number,
// its Date 1 and the employee's name as it was when the check was posted
// (the entry's payee, the rows' description); the name in his record may
// have been changed since. An entry or row of the check's number and day is
// the check's when it carries the employee's name of today, or when its name
// is not the name of today of another employee whose pay history holds a
// check of that number and day, and its amount is one the check has there:
// its net pay for the check-register entry, the amount of one of its lines
// of the register's item for a liability row (each line finds one row).
class PaycheckOwner {
public:
    // The check of the employee file `employee` of folder, numbered number
    // with Date 1 date, whose rows are rows; payee: the name in his record.
    PaycheckOwner(const Str255& employee, LongInt folder, LongInt number, LongWord date, const Str255& payee,
                  const std::vector<YTDRecord>& rows);
    LongInt number() const { return number_; }
    LongWord date() const { return date_; }
    const Str255& payee() const { return payee_; }
    // Whether the entry (a paycheck entry of the check's kind, number and
    // day, IsPaycheckEntryOf) is this check's by the rule above.
    bool OwnsEntry(const V9Register& entry) const;
    // Whether name is the name of today of another employee of the folder
    // whose pay history holds a check of the number and day.
    bool IsAnothers(const Str255& name) const;

    // Finds the check's rows in one liability register (item kind and
    // number), row after row: each line of the item finds at most one row
    // that carries another name than the employee's of today.
    class RowsOfRegister {
    public:
        bool operator()(const LiabilityRegister& row);

    private:
        friend class PaycheckOwner;
        RowsOfRegister(const PaycheckOwner& owner, std::vector<LongInt> amounts)
            : owner_(&owner), amounts_(std::move(amounts)) {}
        const PaycheckOwner* owner_;
        std::vector<LongInt> amounts_;
    };
    RowsOfRegister RowsOf(SmallInt kind, SmallInt item) const;

private:
    Str255 employee_;
    LongInt folder_;
    LongInt number_;
    LongWord date_;
    Str255 payee_;
    std::vector<YTDRecord> rows_;
    LongInt net_;
    mutable std::vector<std::pair<Str255, bool>> known_;  // names looked up already
};

// ---- Deleting a posted check (ledgers/NewEditYTDDelete.cpp) ----

// Whether a check-register entry is the paycheck entry of a check numbered
// number of the day of date paid to payee: not a deposit, not void, and
// marked a direct deposit exactly when the number is the direct-deposit
// number (interest and service charges carry that number too). voidToo:
// a voided entry counts as well.
bool IsPaycheckEntryOf(const V9Register& entry, LongInt number, LongWord date, const Str255& payee,
                       bool voidToo = false);
// The same for the check of owner, whatever the employee's name is now.
bool IsPaycheckEntryOf(const V9Register& entry, const PaycheckOwner& owner, bool voidToo = false);
// Whether check period of the employee's pay history is posted in the
// registers. A copy made by Duplicate Check shares its number, day and payee
// with its original and is posted only when it is saved: a check is posted
// unless earlier checks of the pay history with that number and day already
// account for every check-register entry of them (in every check register).
bool IsCheckInRegisters(const Str255& employee, LongInt folder, SmallInt period, const PaycheckOwner& owner);
// Voids the check's entry in the check register it was posted to: the
// current one, else the other check registers of the company in turn (of
// two entries in one register, the one of net cents, else the later).
// voidedIn receives the register's name, empty when no register holds an
// entry of the check. noErr also when there is none or no register.
OSErr VoidPaycheckEntry(const PaycheckOwner& owner, LongInt net, Str255& voidedIn);
// The same entry, found the same way, changed by change (its balances
// recomputed from there on); changedIn: the register, empty for none.
OSErr ChangePaycheckEntry(const PaycheckOwner& owner, LongInt net, const std::function<void(V9Register&)>& change,
                          Str255& changedIn);
// Deletes the check with 'YTDs' id period of the named employee's pay
// history and undoes what posting it did for that employee: accrued hours,
// advances, the check-register entry, the liability rows; and the loaded
// employee's totals when it is that employee. Plug-in hook -5 may refuse
// (the person is told; userCanceledErr). All or nothing: on a failure the
// person is told and every file is as it was. Logged with who did it.
// tellDone: the person is also told when it is done, and where.
OSErr DeletePostedCheck(const Str255& employee, LongInt folder, SmallInt period, bool tellDone = false);
// The pay history (companion) of an employee, and "check N of date of
// employee" (or "direct deposit of …") as a deletion names it.
FSSpec PayHistorySpec(const Str255& employee, LongInt folder);
std::string DeletedCheckText(const Str255& employee, const YTDIndexRec& index);
// The highest 'YTDs' id of the employee's checks whose Date 1 falls on the
// day of date; 0 when none.
SmallInt LastCheckOfDay(const Str255& employee, LongInt folder, LongWord date);

// ---- The check entered by hand (ledgers/NewEditYTDNew.cpp) ----

// Whether check period of the employee on the tab is the check entered by
// hand on this visit of the tab and, in the pay history, still as it was
// entered (check number 0, both dates the moment of entry, no amount and no
// hours on any row). Saving it makes it an ordinary posted check.
bool IsUnsavedHandEntry(SmallInt period);
// Revert of such a check: it leaves the pay history again as a deleted check
// does (DeletePostedCheck: through the posting journal, logged), so that the
// books are as before it was entered, and the tab shows its latest check.
// False when it could not be taken out (the person was told).
bool UndoHandEntry(SmallInt period);
// The check on screen was saved: it is no longer an unsaved hand entry.
void ForgetHandEntry();

}  // namespace neweditytd

// ---------------------------------------------------------------------------
// The Pay History tab (main-window mode 4). The check on screen is held in
// GLOBALVARIABLES_FIRSTYTD (one YTDRecinMem per line, file order) with its
// check number in GLOBALVARIABLES_CHECKNUMBER, Date 1 in
// GLOBALVARIABLES_TODAYSDATE2, Date 2 in GLOBALVARIABLES_TODAYSDATE, its
// hours blocks in GLOBALVARIABLES_THECURRENTYTDINDEX (a YTDIndexRec handle)
// and its vacation hours in GLOBALVARIABLES_CURRENTVACATION (a VCHoursRec handle); the pay-run screen draws and edits it.

// Lines added minus lines removed since the check on screen was loaded.
extern SmallInt NEWEDITYTD_P7NUMADDED;
// The 'VHrs' id of the check on screen, -1 when it has none.
extern SmallInt NEWEDITYTD_VCRESID;

// Loading and saving the check on screen (GLOBALVARIABLES_FIRSTYTD must be
// empty before loading). A save that fails is always told, and the edits
// stay on screen; with tellWritten (the person's Save Check: the tab's
// Save icon or the menu item) a save that succeeds is told too, with
// the check and the pay history written. The save asked for on the way to
// another check, employee or tab is told only when it fails.
void NEWEDITYTD_READTHEYTDS(SmallInt period);
void NEWEDITYTD_WRITETHEYTDS(SmallInt period, bool tellWritten = false);
void NEWEDITYTD_GETVACAHOURS(LongWord date);
void NEWEDITYTD_PUTVACAHOURS(LongWord date);

// The tab: the period popup, its commands and the employee switch.
void NEWEDITYTD_LOADP7YTDS();
void NEWEDITYTD_HANDLEEDITYTD(SmallInt item, const EventRecord& event);
void NEWEDITYTD_HANDLEPAYHISTORYICONCOMMAND(SmallInt id);
bool NEWEDITYTD_SWAPEMPYTDDATA(bool flag, Point cell);
// Shows check n of the popup (dispose, load, erase and draw, icons, menu,
// first field), as every command that changes the check on screen does.
void NEWEDITYTD_SHOWCHECK(SmallInt period);
// The save question before edits are lost: true to go on (saved or
// discarded), false when the person cancelled. No edits: true at once.
bool NEWEDITYTD_ASKTOSAVE();

// Deleting posted checks.
void NEWEDITYTD_DELETEDIALOG();
void NEWEDITYTD_DELETEPAYCHECK(SmallInt period, bool redraw);
// Deletes the last check of date of every employee of the list; the names of
// the pay histories it deleted from.
std::vector<std::string> NEWEDITYTD_DELETEALLCHECKS(LongWord date);

// Adding and removing pay items on the check on screen.
bool NEWEDITYTD_ADDREMOVEITEMS(bool remove);
bool NEWEDITYTD_VAREXISTS(const Str255& name, SmallInt kind);
void NEWEDITYTD_INSERTENTRY(const YTDRecord& row, const Str255& name);

// Checks entered by hand and duplicated checks.
void NEWEDITYTD_NEWPERIOD();
void NEWEDITYTD_DUPLICATEPERIOD();
void NEWEDITYTD_FILLHANDLE(YTDRecInMemHndl line, SmallInt code);
bool NEWEDITYTD_GEEZABUN();
void NEWEDITYTD_LOADINCWITHDEDS();
void NEWEDITYTD_KILLINCWITHDEDS();

// Reprinting the check on screen.
void NEWEDITYTD_HANDLEREPRINT();
LongInt NEWEDITYTD_LOCALRETURNNET(LongInt& gross);
