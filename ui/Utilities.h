// Small shared utilities: money, numbers and dates as text, check amounts in
// words, text fitting, files and folders, company data.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"

// ---------------------------------------------------------------------------
// Money and numbers as text
//
// A fixed-point value is a LongInt with d implied decimals (2 for money in
// cents, 3 to 5 for rates, hours and percentages); d is 1 to 5. The
// formatters take 64 bits, so that totals and sums of money print whole. Formatters
// write thousands separators unless bit pfNoThousandsSeparators of the
// defaults' prefFlags is set (with no defaults loaded they write them);
// parsers accept commas anywhere.

// x rounded to the nearest integer, halves away from zero (2.5 -> 3,
// -2.5 -> -3, 0.49999999999999994 -> 0), exactly. Values beyond the LongInt
// range (and NaN) are held at the nearest end of the range (NaN gives 0).
LongInt UTILITIES_ROUND(double x);

// The text of a fixed-point value: "1,234.56", "-0.05", "0.00" (d = 2),
// "0.0" (other d); with d = 3 up to two trailing zeros are dropped ("1.5").
// Any 64-bit amount is written whole: totals and balances are never capped.
void UTILITIES_DOLLARTOSTRING(int64_t amount, Str255& text, SmallInt d);
// As above, but with d = 3 at least two decimals stay ("1.50", "1.125"), and
// zero reads "0.00".
void UTILITIES_DOLLARTOSTRINGFORCEDSIZE(int64_t amount, Str255& text, SmallInt d);
// As above, but with d = 3 the third decimal is cut off ("1.12" for 1129),
// and zero reads "0.00".
void UTILITIES_DOLLARTOSTRINGTHREE(int64_t amount, Str255& text, SmallInt d);
// The text a field with d implied decimals shows: two decimals, and the
// further ones only where they are not zero (100000 with d = 5 reads "1.00",
// 12500 "0.125", 0 "0.00"); read back with d it gives the value exactly.
void UTILITIES_DOLLARTOFIELDTEXT(int64_t amount, Str255& text, SmallInt d);
// The fixed-point value of a typed text read by utilities::ReadFixedPoint; 0
// for a text it refuses (a caller that stores the value checks the text with
// ReadFixedPoint first).
LongInt UTILITIES_STRINGTODOLLAR(Str255 text, Byte d);
// The text of a double rounded to d places (the product value x 10^d rounded
// half away from zero); separators only for values of 1,000 and more; with
// d > 2 trailing zeros past the second decimal are dropped.
void UTILITIES_REALTOSTRING(double value, Str255& text, SmallInt d);
// The value of a typed number read by utilities::ReadNumber with up to five
// decimals; a leading "$" after the sign and a trailing "%" are allowed. 0 for
// a text it refuses (a caller that stores the value checks it first).
double UTILITIES_TOREAL(const Str255& text);

// ---------------------------------------------------------------------------
// Dates as text
//
// Dates are typed month/day/year with "/". A year below 100 gets 1900 added,
// then a year below 1940 gets 100 added (00-39 are 2000-2039, 40-99 are
// 1940-1999, 1900-1939 become 2000-2039). A date is valid when it is on the
// calendar (month 1 to 12, day 1 to the month's own last day, 29 February
// only in leap years) and can be stored (1 January 1904 to 6 February 2040).
// A part may have blanks around its digits; an empty year reads as 0. A month
// or day part that is empty or holds anything but digits, and a part too large
// for 16 bits, is stored as -1, which makes the date invalid.

// Sets hour, minute and second of date to 1 first. False unless the text holds
// exactly two "/" (year, month and day then stay as they were); otherwise year,
// month and day are filled and the result says whether the date is valid.
bool UTILITIES_MYSTRINGTODATE(Str255 text, DateTimeRec& date);

// The platform's date-to-text conversion: form 0 the short date, 1 the long
// date, 2 the abbreviated date. resources nil means the system's own settings
// (the only ones there are: other settings are not supported and are ignored).
void UTILITIES_DATESTRINGWRAPPER(LongWord seconds, SignedByte form, Str255& text, Handle resources);
// Parses like UTILITIES_MYSTRINGTODATE (time of day 01:01:01). Without exactly
// two "/" the result is False and seconds is untouched; otherwise seconds is
// set to the parsed date (also when the date is then refused) and the result
// says whether it is valid.
bool UTILITIES_STRINGTOSECONDS(const Str255& text, LongWord& seconds);
// Both moments fall on the same calendar day.
bool UTILITIES_SAMEDAY(LongWord a, LongWord b);
// date lies in the calendar year of the pay run's pay-period ending date.
bool UTILITIES_DATEINYTD(LongWord date);
// Every date counts as within the fiscal year to date: always True.
bool UTILITIES_DATEINFYTD(LongWord date);
// date lies within the current employee's current anniversary year (from the
// last anniversary of the hire date that is not later than now to the next
// one, both days included); False with no current employee.
bool UTILITIES_DATEINANNIVYEAR(LongWord date);

// ---------------------------------------------------------------------------
// Check amounts in words

// The words for an amount of dollars (not negative) as a check states it:
// "One thousand two hundred thirty four and 56/100", "Zero and NO/100". The
// amount is taken as UTILITIES_ROUND(amount x 100) cents. A negative amount
// (which no check carries) reads "Minus " and the words of its magnitude.
void UTILITIES_GETPAYSTRING(double amount, Str255& text);
// The whole text for an amount in cents (0 to the LongInt maximum).
void NUMTOENGLISH(LongInt cents, Str255& text);
// The words of one group of three digits, n from 0 to 999 ("" for 0), each
// word followed by a blank.
void NUM2ENGLISH(SmallInt n, Str255& text);
// The word of one digit followed by a blank ("" for 0).
void DIGITTOENGLISH(SmallInt d, Str255& text);

// ---------------------------------------------------------------------------
// Text

// Draws text at (h, v) in the current port in at most three lines, breaking
// at blanks so that each of the first two lines plus 30 points fits in width;
// the second and third lines are drawn at h + 20. v ends on the last line
// drawn. A line that has no blank at which it fits is drawn whole.
void UTILITIES_WRITELONGSTRING(const Str255& text, SmallInt& width, SmallInt& v, SmallInt h, SmallInt lineHeight);
// Shortens text with "..." to fit the width of r less 16 points, in the
// current port's font. A text as wide as the usable width is shortened too.
// When not even "..." fits, the text becomes "...".
void UTILITIES_SHRINKSTRING(Str255& text, Rect r);
// The same for the width right - left - 16, but first switches the current
// port's text face to condensed when the text does not fit (the face stays
// set), and shortens only what still does not fit in condensed type.
void UTILITIES_SHRINKSTRINGFIXED(Str255& text, SmallInt left, SmallInt right);
// False for an empty text. Every character must be a digit or "-" (or "."
// with allowPoint); otherwise the text is emptied and the result is False.
// flag is ignored.
bool UTILITIES_VALIDSTRING(Str255& text, bool allowPoint, bool flag);
// The four-character code of the text's first four characters, the first in
// the most significant byte; a shorter text is completed with blanks.
LongWord UTILITIES_COPYOSTYPE(const Str255& text);

// ---------------------------------------------------------------------------
// Files and folders
//
// A folder reference of this system is the folder's directory id (the folder
// table holds them); the volume's reference numbers (0, kVolumeRefNum,
// kOnSystemDisk) designate its root folder.

// The FSSpec of a full path ("Macintosh HD:Payroll:Name"), or of
// a name in the volume's root; the result is FSMakeFSSpec's code (fnfErr for
// a missing file, spec still usable). On other failures spec is volume 0,
// directory 0 and the path (cut to 63 characters) as the name.
SmallInt UTILITIES_PATHTOFSSPEC(const Str255& path, FSSpec& spec);
// The full path of a FSSpec: each folder name from the volume's
// name down, each followed by ":", then the file's name; at most 255
// characters. Always 0.
SmallInt UTILITIES_FSSPECTOPATH(Str255& path, const FSSpec& spec);
// Flushes an open file to disk; the result code is also kept in GLOBALVARIABLES_THEERR.
SmallInt UTILITIES_MYFLUSHFILE(SmallInt refNum);
// The name of the folder that ref designates; "Error" when there is none.
void UTILITIES_PAYROLLGETFOLDERNAME(Str255& name, LongInt ref);
// The stable directory id of the folder that ref designates: the id itself,
// fsRtDirID for a volume reference number; a ref that designates no folder is
// given back as it is.
LongInt UTILITIES_REFNUMTOID(LongInt ref);
// The folder reference for a stored (folder number, folder id) pair: folder
// numbers 1 to 20 give folder-table slot folder - 1 (id unused); 21 marks a
// folder given by its own id, which is the result; other numbers give 0.
LongInt UTILITIES_IDTOREFNUM(LongInt id, SmallInt folder);

// ---------------------------------------------------------------------------
// Company data

// In the current resource file: every older state-id resource ('10ID' from id
// 128 up, until one is missing) becomes the current form ('17ID' of the same
// id, empty name), written at once.
void UTILITIES_CONVERTOLDIDS();
// The company's employer id for a state (compared ignoring case and
// diacritical marks) and its second id in secondID; both empty when the
// company has none for the state or its file cannot be opened. The company
// file is the defaults' fileNames entry kFileCompany in folder-table slot 0.
// A company file that is already open as a resource file stays open.
Str255 UTILITIES_RETURNSTATEID(const Str255& state, Str255& secondID);
// The next check number of the register file registerName in the registers
// folder (GLOBALVARIABLES_ALTVREFS[2]): the highest check number of its
// entries, plus 1; 100 when the register has no such entry or cannot be
// opened. Never at or below a number that a check posted in a pay history of
// the employee folder, a row of a liability register or the number kept
// before a restore carries (ui/CheckNumbers.h). A register cut inside an entry is
// named to the person (stop alert). The second argument is ignored.
LongInt UTILITIES_GETHIGHCHECKNUM(const Str255& registerName, LongInt ignored);

// An accumulator formula of a layout in memory: up to 50 terms, term k being
// (a[k], b[k], c[k]) (term kind, variable class, variable number).
constexpr int kCombTerms = 50;
#pragma pack(push, 2)
struct CombArr {
    SmallInt a[kCombTerms];
    SmallInt b[kCombTerms];
    SmallInt c[kCombTerms];
};
#pragma pack(pop)
static_assert(sizeof(CombArr) == 300, "CombArr is a block of 300 bytes");

// Reads an accumulator field. A text of digits only is the reference of a
// formula block held in memory (see UTILITIES_CONVERTCOMBBACK): its terms are
// copied; an empty text, 0, or digits that are no reference held clear every
// term. Any other text is the older list form: every term is cleared, then
// numbers each followed by "," fill a[1], b[1], c[1], a[2], ... (a number not
// followed by "," is ignored, as is anything past 50 terms; a number that is
// not a decimal SmallInt counts as 0).
void UTILITIES_CONVERTCOMBARR(const Str255& text, CombArr& formula);
// Writes an accumulator field: the formula is copied into the block that text
// refers to. When text is empty or is no reference held (the older list form
// included), a new block is made and text becomes its reference. flag is
// ignored. The references are small positive numbers, good for the life of
// the program's run (the reset of the globals forgets them); a reference read
// from a file only ever selects one of the blocks held, never memory.
void UTILITIES_CONVERTCOMBBACK(Str255& text, const CombArr& formula, Byte flag);

// ---------------------------------------------------------------------------
// The parts of the routines above that do not read the program's state.
namespace utilities {
// date lies in the same calendar year as reference.
bool DateInSameYear(LongWord date, LongWord reference);
// date lies within the anniversary year around now of an employee hired at
// hireDate: from the anniversary before the first one later than now to that
// one, both days included.
bool DateInAnniversaryYear(LongWord date, LongWord hireDate, LongWord now);
// Whether the formatters write thousands separators (from the defaults).
bool WriteThousandsSeparators();

// The one strict reading of typed money, rates, hours and other fixed-point
// numbers with d implied decimals (0 to 9). Blanks around the text are
// ignored; then one optional sign ("-" or "+"), digits with thousands commas
// only between groups of three ("1,234,567"; "1,23" and "1,2,3" are refused),
// at most one point and at most d decimals (further decimals must be zeros:
// "12.50" reads with d = 1, "12.345" is refused with d = 2). Anything else
// ("", "-", "--1", "1e5", "$5", "1.2.3", "1-5") is refused, and so is a value
// outside low to high (by default the LongInt range): refused, never wrapped,
// cut or zeroed. value is set only when the text is accepted.
bool ReadFixedPoint(const Str255& text, int d, LongInt& value,
                    int64_t low = std::numeric_limits<LongInt>::min(),
                    int64_t high = std::numeric_limits<LongInt>::max());
// The same reading into 64 bits, within low to high (for totals and boxes
// wider than 32 bits; the digits read as an integer stay below 10^18).
bool ReadFixedPoint(const Str255& text, int d, int64_t& value, int64_t low, int64_t high);
// The same reading into a double (the exact decimal value, correctly
// rounded), for numbers kept as doubles; the magnitude of the digits read as
// an integer must stay below 10^18.
bool ReadNumber(const Str255& text, int d, double& value);
// The strict reading of a typed date "MM/DD/YY" or "MM/DD/YYYY" (see "Dates
// as text"): true only for a date on the calendar that can be stored;
// seconds is then its moment at 01:01:01.
bool ReadDate(const Str255& text, LongWord& seconds);
// Whether year, month and day form a date on the calendar that can be stored.
bool IsStorableDate(SmallInt year, SmallInt month, SmallInt day);
// The reading of UTILITIES_TOREAL: ReadNumber with five decimals, a "$"
// after the sign and a "%" at the end allowed. False for a text it refuses.
bool ReadReal(const Str255& text, double& value);
// A field as a person types it, read strictly: a field of blanks only is 0
// (when 0 lies within low to high), anything else is ReadFixedPoint. A caller
// that stores the value reads it this way first and keeps the field open
// when it is refused.
bool ReadFieldNumber(const Str255& text, int d, LongInt& value,
                     int64_t low = std::numeric_limits<LongInt>::min(),
                     int64_t high = std::numeric_limits<LongInt>::max());
bool ReadFieldNumber(const Str255& text, int d, int64_t& value, int64_t low, int64_t high);
// The same for a number kept as a double: blanks only are 0, anything else
// is ReadReal; a value outside low to high is refused. value is set only when
// the text is accepted.
bool ReadFieldReal(const Str255& text, double& value, double low = -std::numeric_limits<double>::infinity(),
                   double high = std::numeric_limits<double>::infinity());
// A typed amount kept as a double with at most d decimals (a pay rate, an
// extra withholding): blanks only are 0 (when 0 lies within low to high),
// anything else is ReadNumber, with no "$" or "%", within low to high.
bool ReadFieldAmount(const Str255& text, int d, double& value, double low, double high);
// The largest amount or rate kept as a double that a person may type (pay
// rates, item amounts, extra withholding, bonus rates): the pay run keeps
// such a value in thousandths in a LongInt, so no larger one can be paid.
constexpr double kLargestTypedAmount = 2147483.64;
// A percentage typed (0 to 100).
constexpr double kLargestPercentage = 100.0;
// "from <low> to <high>" with both ends written as a field of that many
// decimals shows a number (UTILITIES_DOLLARTOFIELDTEXT), for every message
// that names a field's range.
std::string RangeText(double low, double high, int decimals = 2);
// A typed number field read before its value is taken: decimals 0 reads a
// number kept as a double (ReadFieldReal), 1 to 9 a fixed-point number with
// that many decimals (ReadFieldNumber); in both cases low and high are in
// whole units (12.5, not 1250) and a value outside them is refused.
bool FieldInRange(const Str255& text, int decimals, double low, double high);
// The largest value a fixed-point field of d decimals holds, in whole units.
double LargestFixedPoint(int d);
// The message for a refused number that names its field, what was typed and
// the range: The <what> "<typed>" is not a number from <low> to <high>.
Str255 NumberRefusedText(const std::string& what, const Str255& typed, double low, double high, int decimals = 2);
// The words that name a value an import refuses because the field it goes
// to cannot hold it: "<what> of <value>, the most is <most>"
// (both with d decimals, written whole).
std::string TooLargeText(const std::string& what, int64_t value, int64_t most, SmallInt d);
// The words that refuse an outside file longer than its reader takes:
// "<what> holds <length> bytes, more than the <most> bytes it may hold".
std::string FileTooLongText(const std::string& what, int64_t length, int64_t most);
// The ranges of whole numbers that several fields share: a check number
// (eight digits) and a year of a date that can be stored.
constexpr LongInt kLargestCheckNumber = 99999999;
constexpr LongInt kFirstYear = 1904, kLastYear = 2039;
// The one strict reading of a typed or imported whole number (a count, a
// year, a day, a check number): blanks around the text are ignored; then one
// optional sign ("-" or "+") and decimal digits, with thousands commas only
// between groups of three ("1,042"). Anything else ("", "1,2,3", "12.0",
// "1e5", "0x10", "--1", "12abc") is refused, and so is a value outside low to
// high: refused, never wrapped, cut or zeroed. value is set only when the
// text is accepted.
bool ReadWholeNumber(const Str255& text, LongInt& value, int64_t low = std::numeric_limits<LongInt>::min(),
                     int64_t high = std::numeric_limits<LongInt>::max());
// A whole-number field as a person types it: a field of blanks only is 0
// (when 0 lies within low to high), anything else is ReadWholeNumber.
bool ReadFieldWholeNumber(const Str255& text, LongInt& value, int64_t low = std::numeric_limits<LongInt>::min(),
                          int64_t high = std::numeric_limits<LongInt>::max());
}  // namespace utilities

// ---- Employee lists ----------------------------------------------------------

constexpr OSType kEmployeeListCreator = FourCC("DivA");
constexpr OSType kEmployeeListFileType = FourCC("PrEz");
// The scan kind that gathers employee files (type 'Pr01').
constexpr SmallInt kScanEmployeeFiles = 7;
// The string list of the pay-period names, item n naming pay period n (1 to 9).
constexpr SmallInt kPayPeriodNamesStrID = 129;

// Names of the standard list files.
inline constexpr const char* kMasterListName = "Master List";
inline constexpr const char* kEmployeeListName = "Employee List";
inline constexpr const char* k1099ListName = "1099 Recipients";
inline constexpr const char* kActiveListName = "Active Employees";
inline constexpr const char* kInactiveListName = "Inactive Employees";
inline constexpr const char* kPeriodListSuffix = " Employees";

// Rebuilds the standard lists from the employee files ('Pr01') of the folder
// folderID: every one is written to the open, empty "Master List" file
// masterRefNum; "Employee List" and "1099 Recipients" are written afresh and,
// unless pfNoActiveInactiveLists is set in the program defaults, "Active
// Employees", "Inactive Employees" and the nine pay-period lists. A list that
// ends up empty is removed. Each list is written beside the old one and
// swapped in only when every record of it was written; when it cannot be
// written the old list stays as it was. list, when not nil, receives one row
// per employee (name in column 0, the folder id as text in column 1).
// Failures are not reported; the rebuild goes on. kind is always
// kScanEmployeeFiles (any other kind gathers nothing). "Master List" stays
// open: the caller closes it.
void UTILITIES_BUILDEMPLOYEELISTS(LongInt folderID, SmallInt kind, SmallInt masterRefNum, ListHandle list);
namespace utilities {
// The files the last UTILITIES_BUILDEMPLOYEELISTS found damaged: files whose
// companion (their Finder information) cannot be read, so that they are
// listed nowhere. Each is also in the diagnostic log.
const std::vector<Str255>& DamagedEmployeeFiles();
}  // namespace utilities

// Fills list (when not nil) with the employee files of folderID that are not
// on the current list (DefaultBlock file-name entry 2, in the employee
// folder), one row per name in column 0, in alphabetical order. A current
// list that cannot be opened counts as empty. masterRefNum is not used.
// Creates, writes and deletes nothing.
void UTILITIES_BUILDEMPLOYEELISTSWITHVALIDATE(LongInt folderID, SmallInt kind, SmallInt masterRefNum,
                                              ListHandle list);

// The name of pay period n (1 to 9): item n of the string list
// kPayPeriodNamesStrID in the open resource files; when that item is missing
// or empty, the program's own name ("Daily", "Weekly", "Biweekly",
// "Semimonthly", "Monthly", "Ten Monthly", "Quarterly", "Semiannually",
// "Annually"). Empty for any other n.
Str255 PayPeriodName(SmallInt period);
// The file name of the list of pay period n: its name followed by " Employees".
Str255 PayPeriodListName(SmallInt period);

// ---- Report period and period entry ----------------------------------------

// text: the description of the period in GLOBALVARIABLES_THEDATEMODE for a
// report ("All Periods", "Limited to the 2nd quarter, 2005", …);
// GLOBALVARIABLES_REPDATESTRING: its short form for report headings.
void UTILITIES_GETLIMITSTRING(Str255& text);
// Splits an entry of two numbers separated by "/" ("7/05"): true when the
// text has at least 4 characters, all digits or "/", and exactly one "/".
// first is set from the digits before the first "/" whenever there is one;
// year only on success. Neither value is checked or widened. A number too
// large for a SmallInt reads as 32767.
bool UTILITIES_FIGUREMONTHYEAR(SmallInt& first, SmallInt& year, const Str255& text);
// Runs the period dialog (dialog 1216) on GLOBALVARIABLES_THEDATEMODE: true
// when the user confirmed with OK, false on Cancel. The period is changed in
// place while the dialog runs (a mode chosen before Cancel stays in force).
bool UTILITIES_SETUPDATES();

namespace utilities {
// The year of the period dialog: 1900 to 2099 stay, 88 to 99 become 1988 to
// 1999, 0 to 87 become 2000 to 2087; false for any other year (left as it was).
bool WidenPeriodYear(SmallInt& year);
}  // namespace utilities

// ===========================================================================
// List, menu and field helpers
// ===========================================================================
// List cells are addressed by a Cell (column h, row v, both from 0). None of
// these routines keeps state.

// text := the cell's data (at most 255 bytes; empty for a cell outside the list).
void UTILITIES_GETSTRINGINLIST(ListHandle list, Cell cell, Str255& text);
// Stores text in the cell; with addRow, first appends one row at the end of
// the list and stores the text in column 0 of that new row instead.
void UTILITIES_SETSTRINGINLIST(ListHandle list, Cell cell, const Str255& text, bool addRow);
// The number of selected rows (for one-column lists): each selected cell is
// counted and the search goes on from the row after it.
SmallInt UTILITIES_COUNTLISTITEMSSELECTED(ListHandle list);
// True when no cell is selected or a second selected row follows the first;
// False when exactly one row is selected.
bool UTILITIES_LMORETHANONESELECTED(ListHandle list);
// A small one-column list box over dialog item `item` (its rectangle less 15
// points on the right for the scroll bar), with `rows` empty rows, one
// selected cell at most, drawn with list definition listDef (0 the standard
// text definition, else an id given to RegisterListDefinition by the module
// that owns that definition), in Times 10 point condensed with 11-point rows.
// The item's rectangle is framed. Nil when the list cannot be made.
ListHandle UTILITIES_CREATESMALLLIST(DialogPtr dialog, SmallInt item, SmallInt rows, SmallInt listDef);
// Redraws a small list box and its frame; afterwards the list's automatic
// drawing is off and the port's text is 9 point plain.
void UTILITIES_UPDATESMALLLIST(ListHandle list);
namespace utilities {
// Draws a dialog's small list box over it (the dialog's own drawing leaves
// the list out) after an event of its loop, in the dialog's port, whose text
// is then the system font at 12 points again.
void RedrawDialogList(DialogPtr dialog, ListHandle list);
}  // namespace utilities

// Sets the pop-up menu control of a dialog item to the item whose text equals
// text (ignoring case and diacritical marks; the last match wins); when none
// matches, to defaultItem when it is above 0, else nothing changes.
void UTILITIES_SETPOPUPMENUTOSTRING(DialogPtr dialog, SmallInt item, const Str255& text, SmallInt defaultItem);
// Shows menu as a pop-up at (top, left) with item under the mouse, in Geneva
// 9 point, and returns the choice (menu id in the high word, item in the low
// word, 0 for none).
LongInt UTILITIES_HANDLEGENEVAMENU(MenuRef menu, SmallInt top, SmallInt left, SmallInt item);
// Drawing procedures of pop-up user items: they draw nothing.
void UTILITIES_DRAWMENU(DialogPtr dialog, SmallInt item);
void UTILITIES_OLDDRAWMENU(DialogPtr dialog, SmallInt item);
void UTILITIES_PLOTPOPUPSICN(Rect r, DialogPtr dialog);

// Frames r with the current pen and, when the shadow pattern (slot 1 of
// GLOBALVARIABLES_THEPPATS) exists, draws its shadow inside the bottom and
// right edges with it and sets the pen back to normal.
void UTILITIES_FRAMERECT3D(Rect r);
// A line from the pen to (h, v) and, when the shadow pattern exists, its
// shadow from (fromH + 1, fromV + 1) to (h + 1, v + 1).
void UTILITIES_MYLINETO3D(SmallInt h, SmallInt v, SmallInt fromH, SmallInt fromV);

// getIt: text := the field's text (at most 255 characters; empty for nil).
// Otherwise the field's text becomes text and is redrawn (an empty text
// erases the view rectangle); nothing happens for nil.
void UTILITIES_TEXTFIELDSTRING(TEHandle te, Str255& text, bool getIt);
// The number (from 1) of the main window's text field whose TextEdit record
// is te, 0 if none.
SmallInt UTILITIES_RETURNEZTFNUMFROMTEXT(TEHandle te);
// The number of field in list, or (field nil) of the field whose record is
// te; the first match counts; 0 if none.
SmallInt UTILITIES_RETURNEZTFNUM(VOVudTextHndl list, VOVudTextHndl field, TEHandle te);
// The n-th field (from 1) of list; nil when the list is shorter.
VOVudTextHndl UTILITIES_RETURNEZTFIELD(VOVudTextHndl list, SmallInt n);
VOVudTextHndl UTILITIES_RETURNINDEXEDTEXT(VOVudTextHndl list, SmallInt n);
// The maximum length of text field `field` of the main window's current tab.
SmallInt UTILITIES_RETURNRCNFMAXLENGTH(SmallInt field);

// Discards events until a click in the close box of window is tracked to a close.
void UTILITIES_HANDLEPREVIEW2(WindowPtr& window);

// ===========================================================================
// Control helpers and modal-dialog helpers
// ===========================================================================
// Dialog items are reached by dialog and item number; most are controls.
// The program runs almost every dialog as a movable modal window with an
// event loop of its own: create the dialog, fill it, show it, call
// UTILITIES_SETUPMM, then take events (utilities::NextModalDialogItem does one
// step of that loop the way they all do it).

// ---- Control helpers ---------------------------------------------------------
// The item's handle taken as its control: the control for a control item;
// for any other item its own handle (callers use it only for controls).
ControlHandle UTILITIES_GETCHANDLE(DialogPtr dialog, SmallInt item);
// Moves the item so that its top-left corner is at (h, v) in the dialog,
// keeping its size, and moves its control (when it has one) to the same place.
void UTILITIES_MOVECONTROLASDIALOGITEM(DialogPtr dialog, SmallInt item, SmallInt h, SmallInt v);
// Does nothing (the platform draws the default button's outline).
void UTILITIES_DRAWDEFAULT(DialogPtr dialog);
// Frames item 1, when it is a button, with a rounded outline 4 pixels outside
// its rectangle (corners 16, pen 2 by 2). The current port is kept.
void UTILITIES_DRAWLILDEFAULT(DialogPtr dialog);
// Marks the loaded data as changed (MOREUTILITIES_MAKEDIRTY).
void UTILITIES_DOMAKEDIRTY();

// ---- Modal-dialog helpers -------------------------------------------------------
// The Edit menu and the items that act on a running dialog's text.
constexpr SmallInt kEditMenuID = 1002;
constexpr SmallInt kMainEditMenuID = 15002;  // the Edit menu of the main menu bar
constexpr SmallInt kEditCutItem = 3;
constexpr SmallInt kEditCopyItem = 4;
constexpr SmallInt kEditPasteItem = 5;
constexpr SmallInt kEditClearItem = 6;
constexpr SmallInt kEditSelectAllItem = 8;  // menu 1002 only

// Prepares a dialog that the caller has just shown: its current text field
// (if any) is active with all of its text selected, and the whole window is
// invalidated so that the next update draws all of it. The current port is kept.
void UTILITIES_SETUPMM(DialogPtr dialog);
// The same for a plain window (no text-field step).
void UTILITIES_SETUPMMWINDOWREF(WindowPtr window);
// A modal filter that takes whatever event it is given: itemHit 1, true.
bool UTILITIES_FAKEMMFILTER(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit);
// One mouse-down while a dialog runs. In the menu bar: the menus are tracked;
// Edit > Cut, Copy, Paste, Clear and Select All (of menu 1002 or of the main
// Edit menu 15002) act on the dialog's current text item and the clipboard
// (nothing when it has none), other choices do nothing; true. While the
// menus are tracked, those Edit items are enabled when the dialog has a
// current text item, and left as they were afterwards. A dialog whose text
// fields are the program's own (no dialog items) names its current one as
// field, which the Edit items then act on. In
// the title bar of the dialog's own window: the window is dragged within
// GLOBALVARIABLES_DRAGRECT; true. Anything else is left to the caller: false.
bool UTILITIES_HANDLEMMMDOWN(EventRecord& event, DialogPtr dialog, TEHandle field = nullptr);
// A choice of the Edit menu (Cut, Copy, Paste, Clear, Select All; the
// items of menu 1002 and 15002 share their numbers) on the dialog's text
// item, as UTILITIES_HANDLEMMMDOWN carries it out.
void UTILITIES_EDITDIALOGTEXT(DialogPtr dialog, SmallInt item);
namespace utilities {
// The Edit commands of a window whose text fields are the program's own (no
// dialog items), field being the one with the caret (nil: none): the edit
// keys (Command-A selects all of its text, Command-C, X and V copy, cut and
// paste, the Clear key deletes the selection) and a mouse-down in the menu
// bar or the window's title bar (UTILITIES_HANDLEMMMDOWN, whose Edit items
// then act on field). True when the event was taken so, and the caller does
// nothing more with it; *changed (when given) tells whether field's text
// changed. Any other event, Command key or click: false, untouched. With
// typeChar, Paste deletes the selection and hands typeChar the clipboard's
// characters one by one, for the window to type each as it types a key
// (its field's check refusing what the field does not take), so that
// pasting puts in a field only what typing could.
bool OwnFieldEditCommand(DialogPtr dialog, TEHandle field, EventRecord& event, bool* changed = nullptr,
                         const std::function<void(uint8_t)>& typeChar = {});
// The key-down of a character without modifier keys (a character pasted is
// typed as this key).
EventRecord KeyEvent(uint8_t ch);
}  // namespace utilities
// Called when a print job to the printer begins (true) and ends (false): nothing.
void UTILITIES_SETUPPRMODE(bool on);

// ---- One step of a modal dialog's own loop ------------------------------------
// The quick-help viewer's record (its module defines it).
struct HMRuntimeDataRec;
using HMRuntimeDataHndl = HMRuntimeDataRec**;

namespace utilities {
// The name between double quotes, as messages name files and registers.
Str255 Quoted(const Str255& name);
// Cents as money with two decimals, and a date in short form ("MM/DD/YY").
Str255 MoneyText(int64_t cents);
Str255 ShortDateText(LongWord seconds);
// The quick-help viewer's event test (HMHELPMANAGER_HMPROCESSEVENT of the
// quick-help viewer, which installs it; nil until then, and a nil test is
// passed over): true when the event was used up; may set viewer to nil when
// the viewer closed.
using HelpViewerEventTest = bool (*)(EventRecord& event, HMRuntimeDataHndl& viewer);
void SetHelpViewerService(HelpViewerEventTest test);

// What Escape and Command-W mean in a dialog.
enum class EscapeKey { Cancel, OK, Ignored };
struct ModalEventOptions {
    EscapeKey escape = EscapeKey::Cancel;
    // The loop's quick-help viewer (nil or pointing at nil: none).
    HMRuntimeDataHndl* helpViewer = nullptr;
};
// The result when an icon button was clicked (its command is in *iconCommand).
constexpr DialogItemIndex kIconButtonHit = -1;

// Handles one event of a running modal dialog the way every such loop does:
// the help viewer sees it first; a mouse-down goes to UTILITIES_HANDLEMMMDOWN
// and then to the icon buttons; a resume event brings the program to the
// front; an update of another window goes to DotheUpdate, one of the dialog
// itself draws the dialog and its icon buttons; Enter, and Return outside a
// multi-line text field (where it starts a line), are item 1, Escape and
// Command-W item 2 (or 1, or nothing, as options say); every other event goes
// to the Dialog Manager, which also takes the edit keys (Command-A, C, X, V
// and Clear) on the current text field. The item hit, kIconButtonHit, or 0.
DialogItemIndex HandleModalDialogEvent(DialogPtr dialog, EventRecord& event, const ModalEventOptions& options = {},
                                       SmallInt* iconCommand = nullptr);
// Takes the next event (all events, sleep 15 ticks) and handles it as above.
DialogItemIndex NextModalDialogItem(DialogPtr dialog, const ModalEventOptions& options = {},
                                    SmallInt* iconCommand = nullptr);

// Alert 1045, the general message box: text is its first parameter (the
// other three empty), shown with the stop, note or caution icon. The item hit.
constexpr SmallInt kMessageAlert = 1045;
enum class MessageIcon { Stop, Note, Caution };
DialogItemIndex MessageAlert(MessageIcon icon, const Str255& text);
// As MessageAlert, for a text of any length: it is given whole in the
// alert's four parameters (1,020 characters); a longer one is cut after its
// last whole word within them and ends in "…".
DialogItemIndex MessageAlertWhole(MessageIcon icon, const std::string& utf8);
inline DialogItemIndex StopMessage(const Str255& text) { return MessageAlert(MessageIcon::Stop, text); }
inline DialogItemIndex NoteMessage(const Str255& text) { return MessageAlert(MessageIcon::Note, text); }
// Gives a pop-up control the menu, its range that menu's items and its value
// choice held to them (0 for an empty menu or no control).
void AttachPopupMenu(ControlHandle popup, MenuRef menu, SmallInt choice);
// Caution alert 1041 with the whole question as its text: true for its first
// button (yes).
bool AskQuestion(const Str255& question);
// The handle of a dialog's item (nil when it has none).
Handle DialogItemHandle(DialogPtr dialog, DialogItemIndex item);
// The text of a dialog's item (empty when the dialog has no such item), and
// setting it (nothing when it has none).
Str255 DialogItemString(DialogPtr dialog, DialogItemIndex item);
void SetDialogItemString(DialogPtr dialog, DialogItemIndex item, const Str255& text);
// A whole number typed into a dialog's item, read by ReadWholeNumber within
// low to high (blanks only are 0 when blankIsZero and 0 lies within the
// range). A refused text shows the stop message "The <what> must be a whole
// number from <low> to <high>." and selects the item's text, so that the
// person can mend it; value is then untouched and the result false.
bool TakeWholeNumberItem(DialogPtr dialog, DialogItemIndex item, const char* what, int64_t low, int64_t high,
                         LongInt& value, bool blankIsZero = false);
// The same for a fixed-point number with d decimals (ReadFieldNumber within
// low to high, in units of 10^-d; blanks only are 0 when 0 lies within the
// range): "The <what> must be a number from <low> to <high>."
bool TakeNumberItem(DialogPtr dialog, DialogItemIndex item, const char* what, int d, int64_t low, int64_t high,
                    LongInt& value);
// The same for a number kept as a double (ReadFieldReal within low to high).
bool TakeRealItem(DialogPtr dialog, DialogItemIndex item, const char* what, double low, double high, double& value);
// The same for a typed date (ReadDate): "The <what> must be a date on the
// calendar, such as 12/31/2026." A blank item is refused unless blankIsNone,
// which reads it as 0 (no date).
bool TakeDateItem(DialogPtr dialog, DialogItemIndex item, const char* what, LongWord& seconds,
                  bool blankIsNone = false);
// A check box of a dialog: on when its control's value is not 0 (off when
// the item is no control); setting it to 1 or 0 and turning it over do
// nothing when the item is no control.
bool CheckBoxOn(DialogPtr dialog, DialogItemIndex item);
void SetCheckBox(DialogPtr dialog, DialogItemIndex item, bool on);
void ToggleCheckBox(DialogPtr dialog, DialogItemIndex item);
// An item of a dialog that takes clicks and keys (enabled) or not, a button
// drawn dimmed when not; nothing when the dialog has no such item.
void EnableDialogItem(DialogPtr dialog, DialogItemIndex item, bool enabled);
// A step of a scroll bar for the part held (arrows by arrowStep, page parts
// by pageStep) within its range; false when the bar is already at the end it
// would move towards, or for any other part.
bool StepScrollBar(ControlHandle control, ControlPartCode part, SmallInt pageStep, SmallInt arrowStep);
}  // namespace utilities

namespace utilities {
// The length-prefixed string of a resource found through the open resource
// files (a length byte that claims more than the resource holds reads what is
// there); false, text untouched, when it is missing.
bool ResourceString(ResType type, ResID id, Str255& text);
}  // namespace utilities

// ---- The About box and the supplies order -----------------------------------------
// Dialog 149: item 8 the product's name, item 9 the version ('DivA' 1 and, in
// parentheses, 'DivA' 129; item 7, its label, is hidden without it), item 14
// the tax tables' version ("Rivodadi v. " and 'RbYr' 128).
constexpr SmallInt kAboutDialog = 149;
enum : DialogItemIndex { kAboutVersionLabelItem = 7, kAboutProductItem = 8, kAboutVersionItem = 9, kAboutTaxTableItem = 14 };
// Alert 152: which order form to print (1 or 2).
constexpr SmallInt kOrderFormAlert = 152;
// With orderSupplies the supplies order (UTILITIES_ORDERSUPPLIES(0)); else the
// About box until the first click or key press.
void UTILITIES_DOABOUT(bool orderSupplies);
// Prints order form 1 or 2 (PICT 151 or 152 of "Zeruvu Payroll Resources");
// form 0 asks which first.
void UTILITIES_ORDERSUPPLIES(SmallInt form);

// ---- The support request report ------------------------------------------------------
// Dialog 3500: the request (7 problem, 8 question, 9 enhancement), the
// company (11), contact (12), fax number (13), e-mail (14), description (15),
// the extensions check box (18) and why it matters (20).
constexpr SmallInt kHelpFaxDialog = 3500;
// Runs the dialog; Print keeps the contact, fax and e-mail in 'v10C' 128 of
// the open company's own file (nothing is written when that file cannot be
// opened) and prints the report. The result has no meaning.
SmallInt UTILITIES_DOHELPFAX();
// Prints the report (kind 1 problem, 2 question, 3 enhancement request); the
// lists of extensions and control panels name what those folders hold (a
// folder that is not there is never made).
void UTILITIES_PRINTTHEHELPFAX(const Str255& company, const Str255& contact, const Str255& fax, const Str255& email,
                               const Str255& problem, const Str255& important, SmallInt kind, bool withExtensions);
