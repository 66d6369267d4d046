// Printing, recording and posting of paychecks: the stored layout of the
// employee's pay-history file.
//
// The pay history of an employee is the file named by the employee file's
// name followed by ".RECS", in the employee's folder (type 'Pr08', creator
// 'DivA'). Its data fork holds the lines of every posted check as 50-byte
// YTDRecord rows (type name "YTDRecord"); its resource fork holds one 'YTDs'
// resource (YTDIndexRec, "YTDIndexHndl") per posted check, ids 1..n in posting
// order, and, when vacation tracking is on, one 'VHrs' (VCHoursRec,
// "VCHoursHndl") per posted check. Amounts are cents, hours thousandths of an
// hour, rates 1000 times the rate, dates seconds since 1904.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"

constexpr ResType kYTDIndexType = FourCC("YTDs");
constexpr ResType kVCHoursType = FourCC("VHrs");
// The check number stored for a direct-deposit check.
constexpr LongInt kDirectDepositCheckNumber = -111;

// The suffix of the pay-history file's name.
inline constexpr const char* kPayHistorySuffix = ".RECS";

// Line kinds of a pay-history row.
enum : SmallInt {
    ytdIncome = 1,
    ytdDeduction = 2,
    ytdEmployer = 3,
    ytdIncomeNotPaid = 4,  // an income that never adds to net pay
    ytdGeneral = 8,        // a built-in pay line; its item code is a ytdCode…
};
// Item codes of the built-in pay lines (kind ytdGeneral).
enum : SmallInt {
    ytdCodeRegular = 1,
    ytdCodeOvertime = 2,
    ytdCodeDoubleOvertime = 3,
    ytdCodeCommission = 4,
    ytdCodeBonus = 5,
    ytdCodeEICPayment = 6,
};

#pragma pack(push, 2)
// One line of one posted check (50 bytes, type name "YTDRecord"). A line's
// total amount is amount + amount2 + amount3 and its total hours
// hours + hours2 + hours3.
struct YTDRecord {
    SmallInt item;        // 0: item index in its item file; for ytdGeneral a ytdCode…
    SmallInt kind;        // 2: ytdIncome … ytdGeneral
    LongInt amount;       // 4: cents (the part at the base rate)
    LongInt hours;        // 8: thousandths (income lines); the calculation's quantity otherwise
    LongInt rate;         // 12: incomes: base rate × 1000; deductions: the pay it was computed on, in cents
    LongInt empFlags;     // 16: the employee's flag word for the item when the check was calculated
    LongInt job;          // 20: job number
    SmallInt reserved24;  // 24: 0
    LongInt hours2;       // 26: hours at the second rate, thousandths
    LongInt amount2;      // 30: amount at the second rate, cents
    LongInt hours3;       // 34: hours at the third rate, thousandths
    LongInt amount3;      // 38: amount at the third rate, cents
    LongInt typeWord;     // 42: the item's type word
    LongInt exemption;    // 46: the item's exemption word (non-zero: an exempt deduction)
};

// The accrued-hours figures of one kind on one check.
struct YTDHoursGroup {
    LongInt before;  // available before this check
    LongInt earned;  // earned by this check
    LongInt taken;   // taken on this check
    LongInt after;   // available after this check
};

// The index of one posted check (212 bytes, resource 'YTDs', "YTDIndexHndl").
// The check's rows are (end - start) / 50 rows from byte start of the data fork.
struct YTDIndexRec {
    LongInt start;             // 0
    LongInt end;               // 4: just past the last row
    LongWord postingDate;      // 8: the date every year-to-date test uses
    LongInt checkNumber;       // 12: kDirectDepositCheckNumber for a direct deposit
    LongWord otherDate;        // 16: the run's other date (check date or period end)
    LongInt reserved20;        // 20
    LongInt reserved24;        // 24
    YTDHoursGroup hours[4];    // 28: kinds 1 vacation, 2 sick, 3 holiday, 4 other
    LongInt reserved92[30];    // 92
};

// Vacation hours of one posted check (12 bytes, resource 'VHrs', "VCHoursHndl").
struct VCHoursRec {
    LongWord postingDate;  // 0
    LongInt accrued;       // 4
    LongInt used;          // 8
};
#pragma pack(pop)

static_assert(sizeof(YTDRecord) == 50, "YTDRecord is stored as 50 bytes");
static_assert(offsetof(YTDRecord, kind) == 2 && offsetof(YTDRecord, amount) == 4 && offsetof(YTDRecord, hours) == 8 &&
              offsetof(YTDRecord, rate) == 12 && offsetof(YTDRecord, empFlags) == 16 && offsetof(YTDRecord, job) == 20);
static_assert(offsetof(YTDRecord, reserved24) == 24 && offsetof(YTDRecord, hours2) == 26 &&
              offsetof(YTDRecord, amount2) == 30 && offsetof(YTDRecord, hours3) == 34 &&
              offsetof(YTDRecord, amount3) == 38 && offsetof(YTDRecord, typeWord) == 42 &&
              offsetof(YTDRecord, exemption) == 46);
static_assert(sizeof(YTDHoursGroup) == 16);
static_assert(sizeof(YTDIndexRec) == 212, "YTDIndexRec is stored as 212 bytes");
static_assert(offsetof(YTDIndexRec, end) == 4 && offsetof(YTDIndexRec, postingDate) == 8 &&
              offsetof(YTDIndexRec, checkNumber) == 12 && offsetof(YTDIndexRec, otherDate) == 16 &&
              offsetof(YTDIndexRec, reserved20) == 20 && offsetof(YTDIndexRec, reserved24) == 24 &&
              offsetof(YTDIndexRec, hours) == 28 && offsetof(YTDIndexRec, reserved92) == 92);
static_assert(sizeof(VCHoursRec) == 12, "VCHoursRec is stored as 12 bytes");
static_assert(offsetof(VCHoursRec, accrued) == 4 && offsetof(VCHoursRec, used) == 8);

// The number of rows of a check's index.
// The tips a posted line carries: only Social Security and Medicare deduction
// lines hold tips (cents) in their hours field. On every other line that
// field is hours, or the quantity of a calculation (the units of a formula
// deduction, to which a flat-rate bonus adds its bonus wages), and never tips.
LongInt LineTips(const YTDRecord& row);
// The same for a line of a queued check (kind, type word and hours field alike).
LongInt LineTips(SmallInt kind, LongInt typeWord, LongInt hours);

inline LongInt YTDRowCount(const YTDIndexRec& index) {
    return (index.end - index.start) / LongInt(sizeof(YTDRecord));
}

// ---------------------------------------------------------------------------
// The check in memory.
//
// The lines of the check being calculated, printed or edited are a chain of
// YTDRecinMem handles from GLOBALVARIABLES_FIRSTYTD, in the order the
// calculation appends them: income lines, deduction lines, employer lines.
// Lines the user leaves out of a check wait in GLOBALVARIABLES_G_IGNOREDFIRSTYTD.
// Each line begins with the row that posting stores; in the calculation's
// words its fields are: item = itemIndex, kind = lineKind, empFlags =
// methodWord, job = jobId, hours2/amount2 = diff1Hours/diff1Amount,
// hours3/amount3 = diff2Hours/diff2Amount, exemption = exemptionWord;
// reserved24 is -1 on a loan repayment line and 0 on every other line.

struct RecInMem;
using RecInMemHndl = RecInMem**;
struct YTDRecinMem;
using YTDRecInMemHndl = YTDRecinMem**;

struct YTDRecinMem {
    YTDRecord rec;              // the stored row
    PStr<32> title;             // the item's title
    LongInt itemMethodWord;     // the item's method word
    bool diff1On;               // the item's differential switches
    bool diff2On;
    LongInt diff1Rate;          // the item's differential rates, cents per hour
    LongInt diff2Rate;
    RecInMemHndl linkedItem;    // the state-tax deduction the income is tied to
    int64_t ytdAmount;          // the item's totals before this check (64 bits, as the employee's)
    int64_t fytdAmount;
    int64_t ytdHours;
    int64_t fytdHours;
    LongInt itemTypeWord;       // the item's type word
    LongInt itemExemptionWord;  // the item's exemption word
    Handle relatedItems;        // the item's packed list (shared with the item, not owned)
    Handle overrideData;        // the item's job allocation chain (shared, not owned)
    int64_t earned[3];          // what amount, amount2 and amount3 came to when past a LongInt (SetLineAmount)
    YTDRecInMemHndl next;
};

// A line's amount fields: the row's amount and its two differential amounts.
enum class LineField { amount = 0, amount2 = 1, amount3 = 2 };
// Stores what a line earned (cents, worked out in 64 bits) in one of its
// amount fields. Within a LongInt it is the field's value; past it the field
// holds the nearest LongInt and the line keeps the whole amount, so that the
// check is refused naming what was earned (CheckFitsPayHistory), never
// posted cut.
void SetLineAmount(YTDRecinMem& line, LineField field, int64_t cents);
// What the field came to: the whole amount kept by SetLineAmount while the
// field still holds its limit, else the field's value.
int64_t LineAmount(const YTDRecinMem& line, LineField field);
// The line's amount and differential amounts together, whole.
int64_t LineAmountsTotal(const YTDRecinMem& line);

// The check totals, cents.
extern LongInt SETPRINTUNIT_GROSSPAY;
extern LongInt SETPRINTUNIT_NETPAY;
extern LongInt SETPRINTUNIT_ADJGROSS;
extern LongInt SETPRINTUNIT_PREADJGROSS;  // a negative net pay moved out of the net (older recalculations)
extern Str255 SETPRINTUNIT_CHECKTEXTSTR;  // the net pay in words

// The net pay of the lines: over the lines whose kind is neither 2 nor 3 and
// whose method word has neither bit 11 nor bit 15, amount + both
// differential amounts; less the amount of every deduction line.
LongInt CheckNetPayOfLines();
// The last line of the check; nil when it has none.
YTDRecInMemHndl LastCheckLine();

// ---------------------------------------------------------------------------
// Wage bases.

// The item's applicable wages in cents, never negative: the check's income
// lines that count for it, less the shelter deductions that name it, within
// its wage limit. nil: every income line, no shelter, no limit (may be negative).
int64_t V11ReturnApplicableWages(RecInMemHndl item);
// The applicable wages without the bonus lines, in cents; bonus receives the
// bonus wages in dollars.
int64_t V11ReturnApplicableWagesNoBonus(RecInMemHndl item, double& bonus);
// The two above in dollars.
double SETPRINTUNIT_V11GETWAGES(RecInMemHndl item);
double SETPRINTUNIT_V11GETWAGESLESSBONUS(RecInMemHndl item, double& bonus);
// Moves the check's tips (income lines paid outside the check, method bit
// 11) out of wages into tips (both cents).
void SETPRINTUNIT_GETFICAAMOUNTS(RecInMemHndl item, LongInt& wages, LongInt& tips);

// Wages of sum cents held to the item's wage limit (method bits 17 and 30; per
// check, or with bit 18 for the year with the wages already counted in the
// item's extra): the limit and the room left are taken to the cent. A
// tax-table item's limit is the engine's: no limit here.
int64_t LimitItemWages(const RecInMem& item, int64_t sum);

// The older wage routines of the older whole-check calculator.
double SETPRINTUNIT_GETWAGES(RecInMemHndl item);
double SETPRINTUNIT_SPECGETWAGES(RecInMemHndl item, bool lessBonus, bool onlyBonus);
double SETPRINTUNIT_GETBONUSWAGES();
bool SETPRINTUNIT_V11THISISEXEMPT(RecInMemHndl item, YTDRecInMemHndl line);
bool SETPRINTUNIT_ISMISC(YTDRecInMemHndl line);
bool SETPRINTUNIT_ISMISC2(RecInMemHndl item);
bool SETPRINTUNIT_ISMISC3(RecInMemHndl item);
bool SETPRINTUNIT_NOTTHEAPPLICABLESTATE(RecInMemHndl item, YTDRecInMemHndl line);

// ---------------------------------------------------------------------------
// Posted checks in the pay-history file (payrun/SetPrintUnitHistory.cpp).
//
// A change of the file is all or nothing: its rows, its indexes and its other
// resources stand as they were whenever a change reports a failure; a
// resource map of the file that someone holds open meanwhile keeps no part
// of a failed change either. The 'VHrs' records are never touched here.

#include <functional>
#include <vector>

namespace calcutils {
enum class SameDayAnswer : uint8_t;  // calc/CalcUtils.h
}  // namespace calcutils

// Removes the check with 'YTDs' id `index` from the current employee's pay
// history (GLOBALVARIABLES_G_CURRENTFILENAME in GLOBALVARIABLES_MAINVREFNUM,
// else in the employee-files folder): its rows and index go, the later
// checks' ids close up to run 1..n and the checks whose rows lay after it
// follow their rows; the accrued hours the check recorded are given back to
// the employee's hours calculators (per kind, the hours taken, which the
// index keeps in thousandths, as hundredths, and the hours earned, kept in
// hundredths). The check's 'VHrs' record, job allocations and register entry
// stay. noErr, or the failure (also kept in GLOBALVARIABLES_THEERR and
// logged): the pay history and the hours are then as they were; resNotFound
// when there is no such check, paramErr when its index does not address
// whole rows of the file.
OSErr SETPRINTUNIT_DELETEPAYPERIOD(SmallInt index);

namespace setprintunit {

// Whether a check of this net pay (cents) may be printed, recorded or queued:
// one whose net pay is below zero only when the company allows a negative
// net pay (DefaultBlock option bit 17). Otherwise the person is told why,
// with the employee's name, and the result is false. Every way out of the
// pay run asks it: the pay-run screen, the payroll queue (adding and
// printing or recording) and the automatic pay run.
bool NetPayMayGoOut(LongInt net, const Str255& employee);
// Whether the check in memory fits a pay history: its gross pay, net pay,
// deductions and employer-paid amounts (summed in 64 bits from its lines)
// each within 21,474,836.47 (kLargestCheckAmount). When one is not, the person
// is told which, with the limit, and false is returned: nothing of the check
// is printed, recorded, queued or posted.
constexpr int64_t kLargestCheckAmount = 2147483647;
bool CheckFitsPayHistory(const Str255& employee);
// Why a file the check in memory of the employee file `employee` will write
// when it is posted does not read ("" when each does): its pay history (its
// length against its checks' rows), the liability registers it posts to
// (each missing, unreadable, or damaged in its length or its last rows).
// The cost of a few rows a file, whatever the length of the year.
std::string DamagedFileOfCheck(const Str255& employee);
// The way out of the pay run every check goes through before it is drawn,
// numbered or posted (the pay-run screen's Print and Record, the payroll
// queue's Print All and record pass, the payroll wizard's Print & Record):
// CheckFitsPayHistory, NetPayMayGoOut, and no DamagedFileOfCheck; the
// person is told why not, the damaged file named, and false is returned.
bool CheckMayGoOut(LongInt net, const Str255& employee);
// Whether the check's income lines (each field and each line's total) and
// its gross pay are within kLargestCheckAmount. No deduction or employer-paid
// item is figured on incomes past it: the check is refused, and its taxes
// would be figured on wages its lines cannot hold.
bool IncomesFitACheck();

// One posted check: its 'YTDs' id, its index and its rows.
struct PostedCheck {
    SmallInt id = 0;
    YTDIndexRec index{};
    std::vector<YTDRecord> rows;
};

// Whether posting stores a row: amount + hours + third field (offsets 4, 8
// and 12) is not 0, or the row is the regular-pay line (kind 8, code 1),
// which is stored even when it is all zero.
bool RowIsStored(const YTDRecord& row);

// The posted checks of the pay history of the employee file (its name
// followed by ".RECS" in folder), in id order, ids 1 to the number of 'YTDs'
// resources (missing ids passed over). A check gets the whole rows that lie
// inside both its span and the data fork; an index whose span is reversed or
// lies outside the data fork gets none. No file: nothing. err (when given)
// receives the first failure, fnfErr for a missing file. withRows, when
// given, says of each check's index whether its rows are wanted: the others
// come with their index alone, and only the part of the data fork that holds
// the wanted rows is read (none when no check's rows are wanted).
std::vector<PostedCheck> ReadPayHistory(const Str255& employeeFile, LongInt folder, OSErr* err = nullptr,
                                        const std::function<bool(const YTDIndexRec&)>& withRows = {});

// Locating one check's rows: the index 'YTDs' id and the (end - start) / 50
// rows from its start offset. resNotFound for a missing id; eofErr (with the
// rows that were there) when the data fork ends first; paramErr for an index
// whose span is reversed or starts before the file.
OSErr ReadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, PostedCheck& check);

// The employees whose pay history (a file whose name ends in ".RECS") is in folder.
std::vector<Str255> PayHistoryEmployees(LongInt folder);

// The highest check number (above 0) that a posted check of any pay history
// in folder carries (every file whose name ends in ".RECS"); 0 for none.
LongInt HighestPaidCheckNumber(LongInt folder);

// Makes the employee's pay-history file (type 'Pr08', creator 'DivA') with an
// empty resource map when it does not exist; noErr when it exists.
OSErr CreatePayHistory(const Str255& employeeFile, LongInt folder);

// The result of appending to a pay history whose indexes do not match its
// rows: an index reaching past the end of the rows or into another check's
// rows, or rows that no index addresses. Nothing is written to such a file.
inline constexpr OSErr kPayHistoryDamagedErr = -1900;

// Appends one posted check to the existing pay history of the employee file:
// the rows that RowIsStored keeps go, in order, to the end of the data fork;
// index gets their start and end offsets and is added as 'YTDs' with id n + 1
// (n the number of 'YTDs'; when that id is taken in a damaged file, one past
// the highest id), which id receives. The caller fills the rest of the index;
// the caller also brings an older file to the current layout first
// (DISKUTILS_CHECKRECSFILE). fnfErr when the file does not exist; on any
// failure the file is as it was. everyRow stores the empty rows too (a check
// entered by hand, whose lines are filled in later).
OSErr AppendPostedCheck(const Str255& employeeFile, LongInt folder, const std::vector<YTDRecord>& rows,
                        YTDIndexRec& index, SmallInt& id, bool everyRow = false);

// Removes the check with 'YTDs' id from the pay history of the employee file
// (rows, index, later ids and offsets as SETPRINTUNIT_DELETEPAYPERIOD), giving
// no hours back; removed receives its index. Results as there.
OSErr RemovePostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, YTDIndexRec* removed = nullptr);

// Replaces the check with 'YTDs' id of the pay history of the employee file
// by rows and index (whose start and end are set here): the rows take the
// place of the check's old rows, every later row and every index that lay
// after them move by the difference, and the index keeps the check's id.
// resNotFound for a missing id, paramErr for an index that does not address
// whole rows of the file; on any failure both forks are as they were.
OSErr ReplacePostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, const std::vector<YTDRecord>& rows,
                         const YTDIndexRec& index);

// Asks, before the loaded employee's check is drawn, what becomes of the
// checks of its posting date in the pay history (Replace, Add or Cancel), so
// that nothing is printed for a check the person cancels. False when the
// person cancels or a check cannot be replaced (the person is told why). The
// answer is kept for the check's posting (SETPRINTUNIT_POSTCHECK), which then
// does not ask again; ForgetSameDateAnswer drops an answer not used.
bool AskAboutSameDateChecks();
void ForgetSameDateAnswer();
// The question is not put for a check whose "Are you rewriting an earlier
// check?" was answered (calcutils::SameDayAnswerFor): yes replaces the
// checks of its date, no adds it beside them, as its totals were made.
// While one lives, the check handed on is a queued check of employee whose
// entry carries that answer for the posting date date (NotAsked: none),
// instead of the answer given for the check loaded on the tab.
class QueuedSameDayAnswer {
public:
    QueuedSameDayAnswer(const Str255& employee, LongWord date, calcutils::SameDayAnswer answer);
    ~QueuedSameDayAnswer();
    QueuedSameDayAnswer(const QueuedSameDayAnswer&) = delete;
    QueuedSameDayAnswer& operator=(const QueuedSameDayAnswer&) = delete;
};
// A pass that prints its checks first and posts them afterwards takes each
// answer out when its check is drawn (TakeSameDateAnswer: the checks to
// replace) and gives it back for the check's posting (GiveSameDateAnswer),
// so that the person is asked once, before the print. At the posting the
// checks to replace are found again in the pay history (a posting of the
// same pass may have moved them); one no longer there is left alone.
std::vector<PostedCheck> TakeSameDateAnswer();
void GiveSameDateAnswer(std::vector<PostedCheck> replaced);
bool HasSameDateAnswer();
// Whether the last check handed to SETPRINTUNIT_STUFFTEMPREC was left out by
// the answer to the same-date question (Cancel, or a check that cannot be
// replaced): nothing of it was printed or posted. ClearCheckLeftOut
// forgets it, before a check that may fail earlier is handed on.
bool CheckLeftOutBySameDateAnswer();
void ClearCheckLeftOut();
// Whether the last check was not drawn because the loaded check form does
// not show what a check must show (LoadedCheckFormShowsACheck), or because
// no form could be loaded at all.
bool CheckFormRefused();

// While one lives, a check posted (SETPRINTUNIT_POSTCHECK) is the check of
// the payroll queue's entry id in folder, which leaves the queue as part of
// the posting: the entry is emptied under the posting's journal, so that no
// stop of the process leaves the check both posted and queued.
class PostingTakesQueueEntry {
public:
    PostingTakesQueueEntry(LongInt folder, SmallInt id);
    ~PostingTakesQueueEntry();
    PostingTakesQueueEntry(const PostingTakesQueueEntry&) = delete;
    PostingTakesQueueEntry& operator=(const PostingTakesQueueEntry&) = delete;
};

}  // namespace setprintunit
// ---------------------------------------------------------------------------
// Posting.

// The check comes from the queue with the wizard's direct-deposit choice.
extern bool SETPRINTUNIT_G_V17DDTHISGUY;
// The user declined to choose a register: later postings of the batch skip it.
extern bool SETPRINTUNIT_LEDGERWARNONCE;

// Posts the check in memory to the benefit plans, the pay history, the
// direct-deposit file (a wizard direct deposit, and any direct deposit of an
// employee paid by direct deposit), the "Payroll Log", the liability
// registers, the employee's totals, the check register and the check number.
// Every question comes before anything is written; a check of the same day
// that is replaced takes back its liability rows, advance and loan repayments
// first. When any write fails every file is put back as it was, the person is
// told, and false is returned: a check is posted everywhere or nowhere. So is
// a direct deposit of an employee paid by direct deposit whose entry cannot
// be written. False too when the user stops at a question.
bool SETPRINTUNIT_POSTCHECK();
void SETPRINTUNIT_WRITEOUTYTD();
// The four accrued-hours groups of a new check's index (and the hours booked).
void SETPRINTUNIT_RETURNHOURSDATA(YTDIndexRec& index);
// The employee's outstanding advance (the deduction item's limit) lowered or
// raised by the row's amount, in memory and in the employee file.
void SETPRINTUNIT_REDUCEADVANCE(const YTDRecord& row);
void SETPRINTUNIT_INCREASEADVANCE(const YTDRecord& row);
namespace setprintunit {
// A check that was just posted everywhere: the employee file, the check
// number (kDirectDepositCheckNumber for a direct deposit), the posting date
// and the check's gross and net pay in cents.
struct PostedNote {
    Str255 employeeFile;
    LongInt checkNumber = 0;
    LongWord date = 0;
    LongInt gross = 0;
    LongInt net = 0;
};
// Who is told of each posted check (the run's summary); empty: nobody.
void SetPostingObserver(std::function<void(const PostedNote&)> observer);
// Moves the advance balance (the limit, dollars) of every setting of
// deduction item `item` in the employee's file by delta dollars.
OSErr ChangeAdvanceInEmployeeFile(const Str255& employee, LongInt folder, SmallInt item, double delta);
}  // namespace setprintunit
// Asks for a check register when the current one cannot be opened (dialog
// 689); true when the user chose one, which becomes the current register.
bool SETPRINTUNIT_HANDLEBADLEDGER();

// ---------------------------------------------------------------------------
// Check-form variables (payrun/SetPrintUnitVariables.cpp,
// SetPrintUnitItems.cpp, SetPrintUnitStub.cpp). Each sets the value text of a
// field of the loaded layout (TemplateRec.nameText, layout/TemplateFiles.h)
// from the check in memory.

struct TemplateNode;
using TemplateHndl = TemplateNode**;

// The employee (class 3), the check (4), the company (8) and the MICR line (20).
void SETPRINTUNIT_GETTHEVAR(TemplateHndl field);
LongInt SETPRINTUNIT_RETURNADJGROSS();
// The first day of the loaded employee's pay period that ends on endDate.
LongWord SETPRINTUNIT_RETURNPPSTARTDATE(LongWord endDate);
namespace setprintunit {
// The first day of a pay period of frequency payPeriod (kPayDaily …
// kPayAnnually) that ends on endDate: the day after the same day a week,
// two weeks, a month, a quarter, half a year or a year before; the 1st or
// the 16th for a half month; endDate itself for a daily period or no
// frequency.
LongWord PayPeriodStart(LongWord endDate, SmallInt payPeriod);
}  // namespace setprintunit
Str255 SETPRINTUNIT_RETRIEVEFSA(SmallInt n);
Str255 SETPRINTUNIT_RETURNSTATENAMEID(bool wantCode, bool wantSecond, SmallInt n);
Str255 SETPRINTUNIT_GETVACATION(SmallInt n);
// Item classes 5, 6, 7, 9, 10 and 18.
void SETPRINTUNIT_RETURNVAR(TemplateHndl field);
bool SETPRINTUNIT_NOTHOURLY(YTDRecInMemHndl line);
// An accumulator (kind 5); may make the field kind 3 (hours).
void SETPRINTUNIT_FIGACCUM(TemplateHndl field);
// The type-word bit an accumulator's type code tests; -1 outside the table.
SmallInt SETPRINTUNIT_REMAPTYPES(SmallInt typeCode, SmallInt kind);
// Adds (or takes back) each this-check value into its year-to-date field of
// the loaded layout.
void SETPRINTUNIT_ADDTHEYTDS(bool add);
// Stub columns and income slots.
bool SETPRINTUNIT_NOTZERO(YTDRecInMemHndl line);
bool SETPRINTUNIT_NOTHOURLYRATE(YTDRecInMemHndl line);
LongInt SETPRINTUNIT_ALLHOURS();
void SETPRINTUNIT_DRAWDETAILCOLUMN(TemplateHndl field, SmallInt verticalOffset);

namespace setprintunit {
// One text of a stub row: the description (column -1) or the amount of
// number column 0 to 3, drawn in its face.
struct StubCell {
    int column = -1;
    Str255 text;
    uint8_t face = 0;  // a text Style
};
// One row of a stub's detail column; spaceAfter: pixels below it beyond a line.
struct StubRow {
    std::vector<StubCell> cells;
    int spaceAfter = 0;
};
// The rows of a detail column (variables 14 to 19: incomes, deductions or
// employer-paid items, with or without headers) for the check in memory,
// whatever prints it: its lines with their amounts and year-to-date amounts,
// every item of the year's books that the check does not carry (0.00 now,
// its year-to-date amount), a blank row and the totals. The books are the
// pay history of GLOBALVARIABLES_G_CURRENTFILENAME.
std::vector<StubRow> StubColumnRows(LongInt variable);
}  // namespace setprintunit

// ---------------------------------------------------------------------------
// Check-form rendering and printing a paycheck (payrun/SetPrintUnitRender.cpp,
// SetPrintUnitStuff.cpp).

struct PMPrintSettingsRec;
using PMPrintSettings = PMPrintSettingsRec*;

extern bool SETPRINTUNIT_PRINTINGALLQUEUE;  // a print-all pass of the queue is running
extern uint8_t SETPRINTUNIT_MAXPAGES;       // checks per page in such a pass (0: one)
extern uint8_t SETPRINTUNIT_ONPAGE;         // 1-based place of the next check on the page
extern bool SETPRINTUNIT_RUNTHROUGHQUEUE;   // the print dialog was already shown for this run
extern bool SETPRINTUNIT_ABORTED;           // the last drawing was cancelled or failed
extern bool SETPRINTUNIT_TESTPRINTING;      // fields show their sample text
// Record without printing (the Record command, or a direct deposit whose form is missing).
extern bool SETPRINTUNIT_JUSTENTER;
// The check options dialog is due before the next print or record of the pay
// run (True at start-up and whenever the Process Payroll tab closes).
extern bool SETPRINTUNIT_SHOWDATEDLOG;

// Draws one filled check (a fill list of the loaded layout): drawOnly draws
// into the current port (preview); otherwise prints, opening the print job
// unless a print-all pass holds it. True when the printing layer reports no
// error; a cancelled print dialog or a failed job sets
// GLOBALVARIABLES_CANCELPRINT and SETPRINTUNIT_ABORTED.
bool SETPRINTUNIT_PREPARETOPRINT(TemplateHndl fillList, bool drawOnly, PMPrintSettings& printSettings);
void SETPRINTUNIT_PRINTFORM(TemplateHndl fillList, SmallInt verticalOffset, bool drawOnly,
                            PMPrintSettings& printSettings);
// The field shows a number, drawn right-aligned at the right edge of its sample text.
bool SETPRINTUNIT_ITSANUMBER(TemplateHndl field);
void SETPRINTUNIT_DRAWLONGSTRING(const Str255& text, SmallInt left, SmallInt baseline, SmallInt lineHeight);

// Routines of the check renderer that no command calls.
//
// A test print of the loaded layout, each field showing its sample text (when
// no layout is loaded, asks whether to open one instead).
void SETPRINTUNIT_TESTTHEPRINT();
// Dialog 675 after a check was printed: record it (1), reprint it (the dialog
// stays), or neither (3); the answer is the button that ended the dialog.
// Item 9 shows GLOBALVARIABLES_CHECKNUMBER, which at entry is the number the
// printed check carries. A reprint puts the typed number into the check-number
// fields (class 4, variable 5) of the loaded layout and prints the layout
// again; when that print succeeds the check carries the typed number, so
// GLOBALVARIABLES_CHECKNUMBER becomes that number (a reprint of the same check
// never uses up a further number; recording then posts under it and moves on).
SmallInt SETPRINTUNIT_HANDLEAFTERPRINT(PMPrintSettings& printSettings);
// Dialog 1208: the paycheck date (GLOBALVARIABLES_TODAYSDATE), the pay-period
// ending date (GLOBALVARIABLES_TODAYSDATE2 and GLOBALVARIABLES_PAYPERIODENDING),
// which of them is posted (GLOBALVARIABLES_USEPP) and the next check number
// (GLOBALVARIABLES_CHECKNUMBER). Check boxes 11 and 14 are the caller's own
// options: shown from *box11 / *box14 and written back on OK (nil: shown off).
// True on OK with every entry valid (then everything is stored); false on
// Cancel, with nothing changed.
bool SETPRINTUNIT_GETCHECKDATES(bool* box11 = nullptr, bool* box14 = nullptr);
// Keeps only the digits of text.
void SETPRINTUNIT_REMOVENONNUMS(Str255& text);

// Dialogs of the renderer.
constexpr SmallInt kAfterPrintDialog = 675;
constexpr SmallInt kCheckDatesDialog = 1208;

// Prints (or records without printing) the calculated check in memory on the
// loaded check form and posts it. keepCheckNumber: a drawn check neither
// advances the number nor is posted (reprints, the queue's print-only pass);
// drawOnly: draw without posting. A reprint of a posted check
// (GLOBALVARIABLES_IMREPRINTINGACHECK) is never posted. True when the check
// was printed or recorded.
bool SETPRINTUNIT_STUFFTEMPREC(bool keepCheckNumber, bool drawOnly, PMPrintSettings& printSettings);

namespace setprintunit {
// A direct deposit drawn on a form is its advice, never a check, whatever
// layout the company chose for deposits: SETPRINTUNIT_STUFFTEMPREC marks the
// deposit it fills and draws (at once, from the queue, or reprinted from the
// pay history). The advice carries no check number, no MICR line and no
// amount in words (NotOnDepositAdvice), and says it is not negotiable
// (kNotNegotiableText, where the amount in words would be, or at the top of
// a form that has none).
bool DrawingDepositAdvice();
// The fields an advice leaves blank: the check number (class 4, variable 5),
// the amount in words (class 4, variable 8) and the numbers of the MICR line
// (class 20: the check, transit and account numbers, framed or as stored,
// variables 1 to 3, 15 and 16).
bool NotOnDepositAdvice(SmallInt group, LongInt variable);
inline constexpr const char* kNotNegotiableText = "NON-NEGOTIABLE: DIRECT DEPOSIT ADVICE, NOT A CHECK";
}  // namespace setprintunit
