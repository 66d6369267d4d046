// Imports into the pay run and the company: the hours file chosen for the
// pay run (its name shows in the File menu) and the job-cost hours file of
// the accounting program ('K7Tx'), read into the loaded employee's incomes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"

struct FSSpec;

// The name of the hours-import file chosen for the pay run; empty when none
// is chosen. The File menu shows it after "Importing from ".
extern Str255 IMPORTEMPLOYEES_IMPORTHOURSFROM;


// Reads the job-cost hours file chosen for the pay run into the loaded
// employee's income items: each row of this employee sets the rate (when
// not 0) and adds its quantity and extra quantities to the matching item.
// Rows of this employee with no matching item, rows whose numbers cannot be
// read and a file that cannot be read are told by line number; they change nothing.
void IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
// Drops the text up to and including the first "=", and every further "=".
void IMPORTEMPLOYEES_STRIPUPTOEQUALS(Str255& text);

namespace importemployees {
// The rows of an imported text: CR, LF and CR LF end a row, a last row
// without an end counts; TAB and ETX end a field. UTF-8 text (with or
// without a byte-order mark) is taken as UTF-8, any other as MacRoman.
// How a file's rows are cut into fields: at most maxFields fields (a further
// field replaces the last, or is dropped), each cut to fieldLength
// characters; ETX ends a field where the file's writer uses it so.
struct RowFormat {
    int maxFields = 10;
    std::size_t fieldLength = 50;
    bool etxEndsField = true;
    bool laterFieldsReplaceLast = true;
};
struct Row {
    std::vector<Str255> fields;  // index 0 unused; maxFields + 1 entries
    int fieldCount = 0;
    long lineNumber = 0;  // from 1
    bool ended = true;    // false for a last row the end of the file cut off before its line end
};
std::vector<Row> ParseRows(std::string_view bytes, const RowFormat& format = RowFormat{});
// The fields of one row's text (MacRoman, without its line end) into row
// (its line number and end left as they are).
void FillRow(std::string_view text, const RowFormat& format, Row& row);
// The same rows handed to each one at a time (only the row is held).
void ForEachRow(std::string_view bytes, const RowFormat& format, const std::function<void(const Row&)>& each);
// The text as MacRoman: UTF-8 (a byte-order mark dropped) converted, any
// other text taken as it is.
std::string AsMacRoman(std::string_view bytes);
// A decimal number of an imported field (blank is 0); false when it is none.
bool ReadNumber(const Str255& text, double& value);
// The bytes of the hours file chosen for the pay run; when it cannot be
// read the person is told (kind names the file: "hours file", "time report")
// and the answer is false.
bool ReadHoursFile(const char* kind, const FSSpec& spec, std::string& bytes);
// What the person is told when an import of hours gives the employee none:
// the file (as "The hours file \"x\""), why (" is empty", " has no hours",
// ", line 4 (…): …") and "; no hours were imported for" the employee. The
// hours file and the time cards both say it so.
std::string NoHoursText(const std::string& file, const std::string& why, const std::string& employee);
// Tells the person, by line number, which lines of the employee matched no
// income item, which held numbers that cannot be read, which gave a
// negative quantity and (tooLarge, each naming its lines and the limit)
// which added up to more than the check's field holds; nothing when none.
void TellUnusedLines(const char* kind, const FSSpec& spec, const std::vector<long>& unmatched,
                     const std::vector<long>& bad, const std::vector<long>& negative = {},
                     const std::vector<std::string>& tooLarge = {});
}  // namespace importemployees

// ---- Employees from outside files ---------------------------------------------------

struct NewRecord;
struct ListRec;
using ListHandle = ListRec*;

// Imports the employees of a tab-separated text file (one row per employee)
// into the open company: a row updates the employee of its file name or
// makes one from "Default Stationery"; "Master List" is rebuilt. Rows that
// cannot be used (bad numbers, claims above 255, a name that cannot be an
// employee's file name) are skipped and told by line number.
void IMPORTEMPLOYEES_IMPORTTEXT(const FSSpec& file);
// The employee export of the accounting program (creator 'APRO'): one
// record of 19 tab-separated fields per line, read like the text import.
void IMPORTEMPLOYEES_IMPORTBROVIK(const FSSpec& file);
// The employee exchange file "DARUEmployeeExport" left in the defaults
// folder by another program: imported only when the person signed in may
// edit employees and agrees; each import is written to the "Payroll Log".
void IMPORTEMPLOYEES_IMPORTFAFILE();
// Makes the employee file target from the stationery source (same folder):
// both forks copied, its ".RECS" pay history created, both marked version 2.
// 0, or the error; an existing target is left as it is (dupFNErr).
SmallInt DupeStationary(const FSSpec& source, const FSSpec& target);
// The file name of an employee name: last name, ", ", first names.
void IMPORTEMPLOYEES_TRANSFORMNAME(const Str255& name, Str255& fileName);
// Lists the files of one kind in a folder, sorted by name: 99 company
// files into the list box; 7 employee files ('Pr01') as EZEntryRec records
// and 1-6 (company files, check registers, employee lists, calculation
// files, check forms) as FileDefaults records, written to the file open at refNum.
void IMPORTEMPLOYEES_BUILDFILELIST(LongInt folderID, SmallInt kind, SmallInt refNum, ListHandle list);
// A DDMMYY text as that date at 01:01:01 (years below 50 are 20xx).
LongWord IMPORTEMPLOYEES_CONVERTMURTODATE(const Str255& text);

namespace importemployees {
inline constexpr const char* kExchangeFileName = "DARUEmployeeExport";
// Why a name cannot be an imported employee's file name; empty when it can.
// It must pass the platform's name mapping, fit 26 characters (so that the
// employee's other files fit too), not end as the employee's other files
// or a log do (.RECS, .LOGS, .TXT, .PRG, .EVAL), and not name an existing
// file that is no employee file.
std::string RefusedFileName(const Str255& fileName);
}  // namespace importemployees
