// Punch files and the punch list of the time-card window.
//
// Every employee's punches live in "<employee>.Logs" in the employee-files
// folder: a flat run of 24-byte P7TCRec records in ascending time in, no
// header. The time-card window loads a file into a list of handles, edits
// the list and writes it back whole; the pay run and the time-card reports
// read the file.
#pragma once

#include <string>
#include <vector>

#include "platform/Lists.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One punch (type name "P7TCRec").
struct P7TCRec {
    LongWord timeIn;     // 0: seconds since 1904, local; the day at 00:00:00 for an hours-only entry; never 0 when stored
    LongWord timeOut;    // 4: 0 for an hours-only entry; on the next day when the shift crosses midnight
    LongInt code;        // 8: -1 regular, -2 overtime, -3 double overtime, n >= 0 income source record n
    LongInt job;         // 12: -2 from the window; carried unchanged
    SmallInt hours;      // 16: whole hours worked
    SmallInt hundredths; // 18: hundredths of an hour worked (0-99)
    SmallInt inPart;     // 20: minutes of the time in, in hundredths of an hour
    SmallInt outPart;    // 22: minutes of the time out, in hundredths of an hour
};
#pragma pack(pop)
static_assert(sizeof(P7TCRec) == 24, "P7TCRec is stored as 24 bytes");

constexpr LongInt kPunchRegular = -1;
constexpr LongInt kPunchOvertime = -2;
constexpr LongInt kPunchDoubleOvertime = -3;
constexpr LongInt kPunchJobFromWindow = -2;
constexpr OSType kPunchFileType = FourCC("TcRx");
// The most punches a time card file may hold: the window counts its rows,
// blank ones included, in a SmallInt.
constexpr LongInt kMaxPunches = 32000;
// The most hours one check carries, in thousandths: every hour of a leap
// year. An hours-only punch, and the hours a time card gives a check, are
// refused past it.
constexpr long long kMostCheckHours = 8784000;
// A punch file whose punches cannot be taken as they stand: one without a
// time in, with negative hours, with hours its times do not make, or more
// than kMaxPunches punches.
constexpr OSErr kDamagedPunchErr = -1904;
constexpr OSType kPunchFileCreator = FourCC("DivA");

// One entry of the punch list (memory only).
struct NewRecord;
struct P7TCRecInMem;
using P7TCHndl = P7TCRecInMem**;
struct P7TCRecInMem {
    P7TCRec rec;
    bool written;  // used while saving
    P7TCHndl next;
};

// The head of the time-card window's punch list.
extern P7TCHndl TIMECARD_FIRSTENTRY;
// The punch file the window holds: the employee's name followed by ".Logs".
extern Str255 TIMECARD_TCCURFILE;

// Loads TIMECARD_TCCURFILE into a new list (the caller has disposed of the
// old one) and appends blank entries (at least 13, 14 when there is no
// punch). False when memory runs out, or when the file exists but cannot be
// read to its end (then the user has been told, and the list is empty):
// saving a partly read list would lose the rest of the file.
bool TIMECARD_DLCURRENTTCRECS();
// Recomputes the hours of the list and rewrites the whole file: the entries
// with a time in, ascending by time in (equal times keep their list order).
// The file is written beside the old one and swapped in only when complete;
// on failure the user is told, the old file stands and false is returned.
bool TIMECARD_SAVETCRECORDS();
// Recomputes whole hours and hundredths of every entry with a time out.
void TIMECARD_REFIGUREHOURS();
// Disposes of the whole list and sets the head to nil.
void TIMECARD_BAGHANDLES();

namespace timecard {
// The punch file's name for an employee name.
Str255 PunchFileName(const Str255& employee);
// Reads the employee's punch file a punch at a time. A missing file is no
// punches (noErr). A file that ends inside a punch gives kShortRecordErr, a
// damaged punch or a file of more than kMaxPunches (refused before any is
// read) kDamagedPunchErr; then no punch is given, and why (when given) says
// which punch and what is wrong. Any other error is returned as it is.
OSErr ReadPunches(const Str255& employee, std::vector<P7TCRec>& punches, std::string* why = nullptr);
// What is wrong with a punch as stored (empty when nothing): no time in,
// hundredths outside 0-99, negative hours, hours of an hours-only punch past
// kMostCheckHours, or hours that are not those of its times (give or take
// the hundredth its minutes round to).
std::string PunchProblem(const P7TCRec& punch);
// The message for a punch file ReadPunches refused, naming the file and,
// when known, the punch and why; then consequence.
Str255 PunchFileRefusal(const Str255& employee, OSErr err, const std::string& why, const std::string& consequence);
// The master record of the employee file of that name in the employee
// folder; false when it cannot be read whole.
bool ReadMasterRecord(const Str255& employee, NewRecord& rec);
// The punches of a parsed punch-file image (the fuzz harness uses it).
std::vector<P7TCRec> ParsePunchBytes(const std::vector<uint8_t>& bytes);
// Whole hours and hundredths of one entry with clock times.
void RefigureOne(P7TCRec& rec);
// A blank entry appended at the end of the list; nil without memory.
P7TCHndl AppendBlankEntry();
// Number of entries of the list.
SmallInt CountEntries();
// While the time-card window runs: its employee list and the grid's scroll
// bar (nil otherwise), as the person sees them.
ListHandle WindowEmployeeList();
ControlHandle WindowGridScrollBar();
}  // namespace timecard

// ---- Entering punches: the readers of the grid's texts ------------------------------

struct BassText;
using BassTextHndl = BassText**;

// Input kinds of the grid's fields.
enum : SmallInt { tcFieldText = 0, tcFieldDate = 1, tcFieldHours = 2, tcFieldTime = 8 };
// Display kind of the income-source field (type-ahead).
constexpr SmallInt kIncomeSourceDisplayKind = 11;

// Key filter: may ch be typed into the field?
bool TIMECARD_CHECKTEXT(BassTextHndl field, SmallInt ch, bool shift);
// Runs the field's reader by input kind; false when its text is invalid.
bool TIMECARD_RESETTEXT(BassTextHndl field);
// Computes the row's Hours text from its In and Out texts; false when In is empty.
bool TIMECARD_CALCTCHOURS(BassTextHndl hoursField);
// The income code of an Income Source text: -1 for an empty text,
// kNimblNoMatch for a text that names no income source.
SmallInt TIMECARD_RETURNTCJOBNUM(const Str255& text);
// The Income Source text of an income code (empty when none).
Str255 TIMECARD_RETURNTCJOB(SmallInt code);

namespace timecard {
// The readers on texts (the field handlers use them). Each rewrites text as
// the field shows it; the result says whether it is valid.
bool ReadDateText(Str255& text);
// The message that names a typed date ReadDateText refuses.
std::string DateProblem(const Str255& text);
// previous: the In field's text when text is an Out field, else nil.
bool ReadTimeText(Str255& text, const Str255* previous);
bool ReadHoursText(Str255& text);
// Why a typed clock text is no time of day (the message that names it and
// the ranges of its parts); empty for an empty text and for a time.
std::string TimeProblem(const Str255& text);
// Hours worked between two clock texts, as "h.hh"; false when in is empty.
bool HoursBetween(const Str255& in, const Str255& out, Str255& hours);
// Hour (0-23) and minute (or hundredths in decimal mode) of a clock text
// typed in the grid; 12-hour rules unless the 24-hour clock is chosen.
void SplitTime(const Str255& text, SmallInt& hour, SmallInt& minute);
// Whole hours and hundredths of a duration text; a leading "-" signs both.
void SplitDuration(const Str255& text, SmallInt& hours, SmallInt& hundredths);
// The grid's texts of a punch: date, in, out and hours.
Str255 DateText(LongWord seconds);
Str255 ClockText(LongWord seconds, SmallInt part);
Str255 HoursText(SmallInt hours, SmallInt hundredths);
// The time-card rules' flag word.
LongInt RuleFlags();
}  // namespace timecard

// ---- The time-card window ----------------------------------------------------------

struct NimblRec;
// Window state (live while the window is open).
extern BassTextHndl TIMECARD_FIRSTTCTEXT;  // the grid's fields, row by row, five per row
extern BassTextHndl TIMECARD_CURRTCTEXT;   // the field with the focus
extern NimblRec** TIMECARD_FIRSTSEARCH;    // the type-ahead list of income sources
extern bool TIMECARD_TCISDIRTY;
extern bool TIMECARD_TCCANEDIT;

// Runs the time-card window until it closes; with keepMainWindow false the
// main window is hidden meanwhile and shown again after.
void TIMECARD_ACCESSTIMECARD(bool keepMainWindow);

// ---- The time sheet and the report choice ---------------------------------------

struct TCDateRec;
// Prints the time sheet of the employee from the window's punch list: the
// punches of the frame TCUTILS_GLOBALTCTIMEFRAME with hours and income source.
void TIMECARD_PRINTTIMECARD(const Str255& employee);
// The title line that names the frame TCUTILS_GLOBALTCTIMEFRAME.
Str255 TIMECARD_RETURNTCPERIODTITLE();
// The report choice (dialog 9002) on a copy of the frame; the chosen report
// runs on screen over "Master List", every employee passing the criteria
// for that report only.
void TIMECARD_PRINTTIMECARDREPORTS(TCDateRec frame);
// Sets the report period from a frame (the frame's own year for a month or
// quarter, as the time cards count it).
void TIMECARD_CONVERTTCDATESTOREPORTDATES(const TCDateRec& frame);
