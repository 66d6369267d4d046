// Correcting a posted check of the Pay History tab: loading it with the rate
// of each pay line, and saving the corrected check back into the employee's
// pay history with one "Payroll Log" line per changed value.
#pragma once

#include <string>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"

namespace neweditytd {

// One line of the check being corrected: the stored row as edited, and the
// rates of its parts (cents per hour) for the screen.
struct EditLine {
    YTDRecord row{};
    std::string name;
    LongInt rate = 0;
    LongInt overtimeRate = 0;
    LongInt doubleOvertimeRate = 0;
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

// The name of a line: the built-in pay lines by code, other lines by kind
// and item index.
std::string LineName(const YTDRecord& row);

// Loads the check with 'YTDs' id of the employee file's pay history. An
// hourly line with a positive amount and no hours is given 1.000 hours.
OSErr LoadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, EditedCheck& check);

// The change-log lines of edited against the stored check (index values,
// then every stored row against the first edited line of its kind and item).
std::vector<std::string> ChangeLines(const setprintunit::PostedCheck& stored, const EditedCheck& edited);

// Saves edited over the stored check: logs "Modified pay history record of
// <Date 2> for "<employee>" by <who>", then each change, then writes the
// rows and index beside the old file and swaps them in. On a failure the pay
// history is as it was and the failure is logged too.
OSErr SavePostedCheck(const Str255& employeeFile, LongInt folder, const EditedCheck& edited,
                      const std::string& employeeName, const std::string& who);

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
// empty before loading).
void NEWEDITYTD_READTHEYTDS(SmallInt period);
void NEWEDITYTD_WRITETHEYTDS(SmallInt period);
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
void NEWEDITYTD_DELETEALLCHECKS(LongWord date);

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
