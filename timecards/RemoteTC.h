// Imports of other programs' time records: the time clock's export of
// punches ('TCEx') into the employees' punch files, and the accounting
// program's time report into the loaded employee's incomes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "timecards/TimeCard.h"

#pragma pack(push, 2)
// One punch of the time clock's export (type name "TCExchangeRec").
struct TCExchangeRec {
    PStr<15> key;       // 0: the employee's social security number
    LongWord timeIn;    // 16
    LongWord timeOut;   // 20
};
#pragma pack(pop)
static_assert(sizeof(TCExchangeRec) == 24, "TCExchangeRec is stored as 24 bytes");

constexpr OSType kTimeClockExportType = FourCC("TCEx");

// Asks for a time-clock export and adds its punches to the punch files of
// the employees of the main window's list whose social security number is
// the punch's key; tells the user what was added, matched no one or failed.
void RemoteTimeCard();

// Reads the time report chosen as the pay run's hours file for the loaded
// employee: each row whose name column is employeeName (case and accents
// ignored) adds its hours to that employee's income items of the row's
// title, to both their default and current quantity. When the first row
// begins with an empty field every column lies one further to the right.
// Rows of this employee whose title names no income, or whose hours cannot
// be read, and a file that cannot be read are told by line number and
// change nothing.
void REMOTETC_READHOURSFROMQUICKBOOKS(const Str255& employeeName);

namespace remotetc {
// The punches of an export image (a short piece at the end is ignored).
std::vector<TCExchangeRec> ParseExport(std::string_view bytes);
// The punch of a clock record: hours from the two moments; false when the
// time in or out is 0, the time out is not after the time in, or the punch
// lasts more than 24 hours.
bool PunchOf(const TCExchangeRec& rec, P7TCRec& punch);
// The most bytes an export may hold: 349,525 punches, a month's of 8,000
// employees. A longer one is refused unread.
constexpr int64_t kMostExportBytes = int64_t(8) << 20;
struct Result {
    OSErr readError = noErr;  // the export could not be read: nothing else was done
    int64_t tooLong = 0;      // the length of an export longer than kMostExportBytes (unread): nothing was done
    long records = 0;   // whole records of the export
    long tailBytes = 0; // bytes after the last whole record, not read
    int added = 0;      // punches written
    int already = 0;    // punches the punch file held already
    int unmatched = 0;  // records of no listed employee
    int failed = 0;     // records refused or not written
    // Each record not added, by its number, with the reason: no punch of a
    // clock (its key is no text), a repeat of an earlier record, no listed
    // employee's, no time in or out, longer than 24 hours, outside the pay
    // year (a week's margin), overlapping a shift.
    std::vector<std::string> refused;
};
// Imports the export file into the punch files of the employees named
// (each name once), without asking or telling.
Result ImportExport(const FSSpec& file, const std::vector<Str255>& employees);
}  // namespace remotetc
