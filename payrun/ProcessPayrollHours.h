// Hours of a new check on the pay-run screen, the hours imports and the
// pay run's cache of look-up tables.
//
// When an employee's check is loaded its hours come from the employee's last
// posted check, from a chosen hours-import file or from the time cards, and
// the paid holidays of the pay period are added. Hours can also be applied in
// bulk from a file to the checks waiting in the payroll queue. Before a check
// is calculated, the look-up table of every item computed by table is loaded
// once into GLOBALVARIABLES_FIRSTMODULEINMEM.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "taxtables/BracketTables.h"

// ---- Hours of a new check -------------------------------------------------

// One paid holiday of the pay period (memory only).
struct PaidHolidayCheckRec;
using PaidHolidayCheckHndl = PaidHolidayCheckRec**;
struct PaidHolidayCheckRec {
    LongWord date = 0;   // the holiday, seconds since 1904 at 00:00:01
    LongInt hours = 0;   // paid hours in hundredths (800 = 8 hours)
    PaidHolidayCheckHndl next = nullptr;
};
// The paid holidays of the current pay period; nil when none.
extern PaidHolidayCheckHndl GLOBALVARIABLES_FIRSTPAIDHOLIDAY;

// 'Hors' resources of an employee file: the hours of the last check shown,
// one per line, ids 1, 2, 3 … (stored big-endian).
constexpr ResType kDefaultHoursType = FourCC("Hors");
#pragma pack(push, 2)
struct DefHoursRec {
    SmallInt kind;   // 0: item kind
    SmallInt index;  // 2: item index
    LongInt hours;   // 4: thousandths
};
#pragma pack(pop)
static_assert(sizeof(DefHoursRec) == 8, "DefHoursRec is stored as 8 bytes");

// Fills the hours of the loaded employee's new check: from the time cards
// when MULTIMAINDLOGS_IMPORTFROMTC is set, else from the last posted check
// and then from the chosen hours-import file.
void PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
// Writes the 'Hors' resources of the shown check into the employee file of
// the tab's employee.
void PROCESSPAYROLL_SAVEDEFAULTHOURS();
// Rebuilds GLOBALVARIABLES_FIRSTPAIDHOLIDAY for the loaded employee's pay
// period ending GLOBALVARIABLES_PAYPERIODENDING.
void PROCESSPAYROLL_CHECKAUTOHOLIDAYHOURS();
// Puts the paid holidays' hours into the income item of the holiday hours
// calculator (salaried employees have them taken out of regular hours).
void PROCESSPAYROLL_ASSIGNAUTOHOLIDAYHOURS();
// Frees the paid-holiday list.
void PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();

// ---- Hours import ----------------------------------------------------------

// The fields of one imported line, fields 1 to 10 (index 0 unused).
using V17BBlockArray = std::array<Str255, 11>;

// The main window's import command: hours for the pay-run screen (false) or
// employees (true).
void PROCESSPAYROLL_HANDLEIMPORT(bool employees);
// The wizard's hours import: applies a chosen file to the queued checks.
void PROCESSPAYROLL_V17HANDLEIMPORT();
// Finds the first line of the chosen tab-separated hours file whose first
// field equals name (case ignored) and returns its next five fields.
bool ReadImport(const Str255& name, Str255& regular, Str255& overtime, Str255& doubleOvertime, Str255& commission,
                Str255& bonus);
// Applies the chosen tab-separated file to the queued checks.
void PROCESSPAYROLL_V17READIMPORTFILE();
// Applies the chosen comma-separated time report to the queued checks.
void PROCESSPAYROLL_V17READCSVIMPORTFILE();
// Reads one tab-separated line of the open file; 0 when a line was read, else
// the file error (eofErr at the end).
OSErr PROCESSPAYROLL_V17READBUILDINGBLOCK(SmallInt refNum, V17BBlockArray& fields);
// Reads one comma-separated line of the open file; 0 when a line was read,
// else the file error.
OSErr PROCESSPAYROLL_V17READCSVBUILDINGBLOCK(SmallInt refNum, V17BBlockArray& fields);
// Stores one income item's hours (thousandths) into every queued check of
// the employee.
void PROCESSPAYROLL_ADDINCOMESOURCEHOURS(const Str255& employee, const Str255& itemTitle, LongInt hours,
                                          LongInt overtimeHours, LongInt doubleOvertimeHours);

namespace processpayroll {
// The file chosen for the hours import (its name is IMPORTEMPLOYEES_IMPORTHOURSFROM).
extern FSSpec gImportHoursSpec;
// Parses a whole hours-import text as the line readers do; each line's
// fields in order. Used by the import and the fuzz harness.
struct ImportLine {
    V17BBlockArray fields;
    LongInt lineNumber = 0;  // counted from 1
    int fieldCount = 0;      // tab-separated lines: fields found (tabs + 1)
    bool ended = false;      // tab-separated lines: the line has its line end
};
std::vector<ImportLine> ParseTabText(std::string_view text);
std::vector<ImportLine> ParseCsvText(std::string_view text);
// The first line of the chosen tab-separated file (with at least one tab)
// whose first field is name (case ignored).
bool FindImportLine(const Str255& name, ImportLine& found);
// The five values of the chosen tab-separated file for an employee, looked
// up under each of names in turn (the master record's name, then the tab's).
// False when the file gives none; then the person is told why, naming the
// file and employee: the file is empty, it has no line for him (with the
// first line that could not be read: one the file ends inside, one without
// an employee name or with a damaged one), or his line is such a line or
// holds a figure that is no number or is more than a check holds.
bool ImportValuesFor(const std::vector<Str255>& names, const Str255& employee, LongInt values[5]);
// Puts five such values into the loaded employee's built-in pay entries.
void ApplyImportedPay(LongInt regular, LongInt overtime, LongInt doubleOvertime, LongInt commission, LongInt bonus);
// Applies the chosen import file to the loaded employee.
void HoursFromImportFile();
// Asks for the accounting program's time report and makes it the pay run's
// hours file (MULTIMAINDLOGS_IMPORTTCFROMQB, hours from time cards off);
// false when the person cancelled, and then nothing changed.
bool ChooseTimeReport();
// Days of a pay period for the paid holidays; 0 for none.
LongInt HolidayPeriodDays(SmallInt payPeriod);
}  // namespace processpayroll

// ---- Look-up tables of the pay run ---------------------------------------

// Builds GLOBALVARIABLES_FIRSTMODULEINMEM for the loaded employee.
void PROCESSPAYROLL_LOADUPMODULES();
// Frees GLOBALVARIABLES_FIRSTMODULEINMEM.
void PROCESSPAYROLL_DISPOSMODULES();
// Copies the table of the file that fits the loaded employee into *table;
// false when none fits or the file cannot be read.
bool PROCESSPAYROLL_RETURNPROPERTABLE(const FSSpec& file, NewTaxRec* table);
