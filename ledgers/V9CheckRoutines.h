// The Liabilities tab (main-window mode 8) and the liability checks it writes.
//
// The tab's upper part is a liability check (date, number, payee, amount,
// address, memo) with a breakout table of ten rows saying how much of the
// check pays which payroll item; its lower part lists the stored payments
// ("Stored Payments" in the registers folder), an employee-list popup and a
// date-period popup. Using a stored payment fills the check with what the
// employees of the list accrued in the period; the check is then printed on a
// check form or recorded, and posted to the current check register and to
// the liability register of each item it pays.
//
// A liability check is posted only when it was printed successfully or the
// user chose to record it: a cancelled or failed print writes nothing and
// leaves the next check number as it was.
#pragma once

#include <array>

#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"

struct PaymentRec;
struct V9Register;

// ---- Item codes and types ----------------------------------------------------------
//
// Item codes, shared by the breakout table, a register entry's items and a
// stored payment's items: 0 no item; n > 0 deduction n (record n, counted
// from 1, of "Deduction Types"); n < 0 employer contribution -n (record -n of
// "Employer Contributions"); and three special codes.
enum : SmallInt {
    kLiabItemPen = -32766,     // "Pen." (no payroll item behind it)
    kLiabItemAdvEIC = -32765,  // "Adv. EIC" (advance earned income credit)
    kLiabItemInt = 32766,      // "Int." (no payroll item behind it)
};
// The item index of the "Adv. EIC" code.
constexpr LongInt kAdvEICIndex = 7;

// One row of the breakout table.
struct BreakOutRec {
    SmallInt itemCode = 0;  // the item the row pays (codes above)
    SmallInt itemType = 0;  // deduction: its tax type (1-17) or -1; employer -1; special codes the code; 0 none
    LongInt itemIndex = 0;  // |code|, kAdvEICIndex for "Adv. EIC", 0 for no item
    LongInt amount = 0;     // cents paid for the item on the check
};
constexpr int kBreakoutRows = 10;
constexpr int kVisibleBreakoutRows = 7;
// Ten LongInts: the arrays handed to and from the breakout table.
using LongArray5 = std::array<LongInt, kBreakoutRows>;
using PassedArray10Long = std::array<LongInt, kBreakoutRows>;

// ---- The tab's state (kept while the program runs) ---------------------------------

// The breakout table; row i of the screen and of an entry is element i - 1.
extern BreakOutRec V9CHECKROUTINES_THEBREAKOUTS[kBreakoutRows];
// The chosen period: its first moment and last day (seconds since 1904), its
// period code (1 a year, 2-5 the quarters, 6-17 January to December) and year.
extern LongWord V9CHECKROUTINES_SELTIME1;
extern LongWord V9CHECKROUTINES_SELTIME2;
extern SmallInt V9CHECKROUTINES_SUPERIOD;
extern SmallInt V9CHECKROUTINES_SUYEAR;
// The payment kind of the stored payment in use; 0 after the check is cleared.
extern SmallInt V9CHECKROUTINES_SUREPORT;
// The stored payment in use is a state payment (kind 5, 6 or 7), the state's
// two letters taken from one of its item titles, and its list row + 128.
extern bool V9CHECKROUTINES_PAYMENTISSTATE;
extern Str255 V9CHECKROUTINES_PAYMENTSTATENAME;
extern SmallInt V9CHECKROUTINES_PAYMENTID;
// The item number of the separator after the deductions in menu 415.
extern SmallInt V9CHECKROUTINES_LASTPU5ITEM;
// The year of a tax payment handed to the forms program: the period's year,
// stored each time the period is read (the current year when the tab opens).
extern SmallInt EFTPSLINK_EFTPSYEAR;

// ---- Entry points of the application shell -------------------------------------------

// Prepares the tab's popups (employee lists, period, months, quarters, the
// breakout item menu 415) when the tab opens.
void V9CHECKROUTINES_SETUPWCMENUS();
// Fills the stored-payment list (item 25); create makes the list box first.
void V9CHECKROUTINES_BUILDWCLIST(bool create);
// Shows the seven visible breakout rows (item popup, amount, type name).
void V9CHECKROUTINES_UPLOADWCBREAKOUTS();
// Reads the amounts typed into the visible rows back into the table and
// returns, per row, its amount, its item kind (2 deduction side, 3 employer
// side; 0 for a zero amount) and its item's type word.
void V9CHECKROUTINES_DOWNLOADWCBREAKOUTS(LongArray5& amounts, LongArray5& kinds, LongArray5& typeWords);
// A toolbar icon of the tab (1500-1599).
void V9CHECKROUTINES_HANDLELIABILITYICONCOMMAND(SmallInt command);
// A hit in a dialog item of the tab; the event is not used.
void V9CHECKROUTINES_HANDLEWRITECHECKS(const EventRecord& event, SmallInt item);

// ---- Operations of the tab ------------------------------------------------------------------

// The chosen period as start and finish (start 0: no valid period; the user
// was told when a date range was refused). A range must lie in one month of
// one year, its first date not after its second. When a start was computed,
// sets V9CHECKROUTINES_SUPERIOD, V9CHECKROUTINES_SUYEAR and the payment year
// EFTPSLINK_EFTPSYEAR (the period's year).
void V9CHECKROUTINES_DOWNLOADTHEPERIOD(LongWord& start, LongWord& finish);
// The last day of date's month (leap years by the full rule).
SmallInt V9CHECKROUTINES_GETVRLASTDAY(const DateTimeRec& date);
// Sets popup `item` to the menu-415 item of breakout row `row`'s code (row 1-10).
void V9CHECKROUTINES_SETSUMENU5(SmallInt row, SmallInt item);
// Shows the items of the stored payment of list row `row` with zero amounts;
// -1 clears the rows.
void V9CHECKROUTINES_RESELECTFILL(SmallInt row);
// Empties the check after it was printed, recorded or handed off; the check
// date stays and a typed check number goes up by one.
void V9CHECKROUTINES_CLEARCHECKFIELDS();
// The type of deduction n - 6 (callers pass the deduction code plus 6); -1
// when there is no such record.
SmallInt V9CHECKROUTINES_RETRIEVETYPE(SmallInt n);
// The type word of item `code` (from 1) of the item file of kind (1 incomes,
// 2 deductions, 3 employer contributions); 0 when it cannot be read.
LongInt V9CHECKROUTINES_RETURNPAYMENTITEMFLAGS(SmallInt kind, SmallInt code);
// The name of an item type ("Federal", "Social Security", ... "Emplr.").
Str255 V9CHECKROUTINES_RETURNSTRFROMTYPE(SmallInt type);
// The menu-415 text of an item code.
Str255 V9CHECKROUTINES_RETURNSTRFROMTITLE(SmallInt code);

// ---- Liability checks -----------------------------------------------------------------------

// Fills the tab's check from the stored payment of list row `row` (from 0)
// and what the employees of the list listName accrued between start and finish.
void V9CHECKROUTINES_USEPAYMENT(SmallInt row, const Str255& listName, LongInt start, LongInt finish);
// At least one of the payment's ten item codes is set.
bool V9CHECKROUTINES_VALIDSPLITS(const PaymentRec& payment);
// The two-letter state of item `index` (from 1) of the item file of kind (2
// deductions, 3 employer contributions) when its title's third character is a
// space; else empty.
Str255 V9CHECKROUTINES_GETPAYMENTSTATENAME(SmallInt kind, SmallInt index);
// Turns the tab's check into an entry, prints it unless recordOnly, and
// posts it (check register, liability registers, next check number). True
// when posted; false (nothing written) for a bad date, an empty payee, a
// cancelled form choice or a failed print.
bool V9CHECKROUTINES_DOWNLOADCHECK(bool recordOnly, bool eftps, bool efiled);
// A stored payment built from the tab's check (payee, address, memo, items).
void V9CHECKROUTINES_DOWNLOADMEMORIZE(PaymentRec& payment);
// Enters each of the entry's ten items as a payment row into the liability
// register that posting feeds for that item (by kind and item number), also
// for an amount of 0. noErr, or the first failure (the other registers are
// still written).
OSErr V9CHECKROUTINES_UPDATELIABS(const V9Register& entry);
// The liability register of an item code: the name of the register whose
// configuration is the code's kind and item (deduction code, employer
// contribution -code); empty for code 0, the special codes and items without one.
Str255 V9CHECKROUTINES_RETURNLIABFNAME(SmallInt code);
// Prints (unless recordOnly) on the loaded check form and posts a liability
// check for the stored payment of list row `row`: the total amount, the
// date, the ten items' amounts and the period the payment is for (1 the
// year, 2-5 the quarters, 6-17 the months). True when posted; a cancelled or
// failed print posts nothing and keeps the check number.
bool V9CHECKROUTINES_PRINTV11LIABILITYCHECK(SmallInt row, LongInt amount, LongInt date, bool recordOnly,
                                            const PassedArray10Long& amounts, SmallInt period = 1);

// ---- Resources and items -------------------------------------------------------------------

enum : SmallInt {
    kBreakoutItemMenu = 415,
    kQuarterMenu = 416,
    kMonthMenu = 417,
};
// The tab's dialog items (in the main window's item list).
enum : SmallInt {
    kLiabRegisterButton = 9,
    kLiabPaymentHistoryButton = 10,
    kLiabDepositButton = 11,
    kLiabMemorizeButton = 12,
    kLiabVerifyButton = 13,
    kLiabHandOffButton = 14,
    kLiabPrintButton = 15,
    kLiabRecordButton = 16,
    kLiabListPopup = 21,
    kLiabPeriodPopup = 23,
    kLiabPaymentList = 25,
    kLiabNewPayment = 26,
    kLiabEditPayment = 27,
    kLiabDeletePayment = 28,
    kLiabUsePayment = 29,
    kLiabFirstRowPopup = 44,   // 44-50
    kLiabMonthQuarterPopup = 52,
    kLiabRangeLabel = 53,
    kLiabFirstTypeText = 54,   // 54-60
    kLiabWithdrawalButton = 61,
};
// The tab's toolbar icons.
enum : SmallInt {
    kLiabIconRegister = 1500,
    kLiabIconPaymentHistory = 1501,
    kLiabIconDeposit = 1502,
    kLiabIconWithdrawal = 1503,
    kLiabIconMemorize = 1504,
    kLiabIconVerify = 1505,
    kLiabIconHandOff = 1506,
    kLiabIconPrint = 1507,
    kLiabIconRecord = 1508,
};
// Choices of the period popup (item 23).
enum : SmallInt {
    kPeriodNone = 0,
    kPeriodYear = 1,
    kPeriodMonth = 2,
    kPeriodQuarter = 3,
    kPeriodOneDay = 4,
    kPeriodRange = 5,
};

// ---- Parts that work without the screen ------------------------------------------------------
namespace v9checkroutines {
// A period chosen on the tab: the popup's choice, the texts of fields 1 and 2
// and the month or quarter of popup 52 (0 none).
struct PeriodChoice {
    SmallInt choice = kPeriodNone;
    Str255 field1;
    Str255 field2;
    SmallInt monthOrQuarter = 0;
};
// The period worked out: start 0 when there is none; refusal is the message
// to show (empty when none).
struct PeriodResult {
    LongWord start = 0;
    LongWord finish = 0;
    SmallInt periodCode = 0;
    SmallInt year = 0;
    Str255 refusal;
};
PeriodResult ComputePeriod(const PeriodChoice& choice);
// The type of an item's type word: the highest set bit of bits 0-16 plus one, -1 for none.
SmallInt TypeFromTypeWord(LongInt typeWord);
// Breakout row facts of an item code (index and, for deductions, the type).
BreakOutRec RowForCode(SmallInt code);

// What using a stored payment puts on the check.
struct FilledPayment {
    Str255 payee;
    Str255 address;
    Str255 memo;
    LongInt total = 0;
};
// Using the stored payment of row `row` (from 0): sets the payment state
// (kind, state facts, id), looks up what the employees of listName accrued
// for each of its items between start and finish and puts the items and
// amounts into the breakout table ("Adv. EIC" negated). False when the
// payment or the amounts cannot be had (the check stays as it was).
bool FillFromPayment(SmallInt row, const Str255& listName, LongWord start, LongWord finish, FilledPayment& out);

// The text of the tab's text field n (3 the check's date, 5 its payee).
Str255 TabFieldText(SmallInt n);

// The texts of the tab's check (fields 3-8).
struct TabCheck {
    Str255 date;
    Str255 number;
    Str255 payee;
    Str255 amount;
    Str255 address;
    Str255 memo;
};
// The entry of the tab's check: its fields, the breakout table and the
// period and payment state. Empty, or the message refusing it (a date that
// cannot be read, an empty payee). An empty or zero number gives the "no
// number" mark; eftps and efiled give the marks and flags of those payments.
Str255 BuildTabEntry(const TabCheck& check, bool eftps, bool efiled, V9Register& entry);
// The entry of a check for a stored payment outside the tab: the next check
// number, flags 0x1001, the period code given (the whole year unless told)
// and the date's year.
V9Register EntryForPayment(const PaymentRec& payment, LongInt amount, LongWord date, const PassedArray10Long& amounts,
                           SmallInt period = 1);
// Posts a printed or recorded entry: the check register, the liability
// registers, and the next check number after a positive number. False
// (nothing posted, the user told) when the check register refuses it.
bool PostLiabilityEntry(const V9Register& entry);
// Asks for the check form (dialog 3507) and prints entry on it in a job of
// its own; the defaults' form is loaded again afterwards. False when the
// choice was cancelled or the print was cancelled or failed (a failure is
// told to the user).
bool PrintOnChosenForm(const V9Register& entry);
}  // namespace v9checkroutines

// ---- The verification report (ledgers/V9CheckRoutinesVerify.cpp) --------------------------
//
// For the items of the breakout table and the tab's period: what the
// employees of the defaults' employee list accrued, check date by check date
// (their pay history), beside the liability checks of the current check
// register that paid those items for the period, with the check on screen
// as a payment still to come, the totals and the difference. The pages go to
// the report preview.

struct YTDRecord;

// One line of the report's list: the amounts of one calendar day and side.
struct AmtInMemRec {
    LongWord date = 0;      // the paycheck's posting date or the register entry's date
    int64_t amount = 0;     // cents, the day's sum in 64 bits
    bool deposit = false;   // false an accrual (pay history), true a payment (check register)
    AmtInMemRec** next = nullptr;
};
using AmtInMemHndl = AmtInMemRec**;
// The list, in ascending date order, at most one entry per day and side.
extern AmtInMemHndl V9CHECKROUTINES_FIRSTVRITEM;

// Builds the report and shows it in the preview; tells the user (alert 1045)
// when no breakout row has an item or nothing was found for the period.
void V9CHECKROUTINES_VERIFYREPORT();
// Draws a page heading on the report's current page.
void V9CHECKROUTINES_VERIFYREPORT_DRAWVRHEADER();
// Collect the accruals (pay history of the defaults' employee list) and the
// payments (current check register) into the list.
void V9CHECKROUTINES_DOWNLOADPAYMENTS();
void V9CHECKROUTINES_DOWNLOADDEPOSITS();
// Adds an amount to the list: to the entry of the same day and side, else as
// a new entry in date order.
void V9CHECKROUTINES_INSERTVRITEM(LongWord date, int64_t amount, bool deposit);
// Frees the list.
void V9CHECKROUTINES_KILLVRITEMS();
// Whether a date lies in the report period (the whole year, quarter or month
// of V9CHECKROUTINES_SUPERIOD and V9CHECKROUTINES_SUYEAR); with an entry, the
// entry's stored period decides instead (none stored: never).
bool V9CHECKROUTINES_DATEINVRREPORT(LongWord date, const V9Register* entry);
// Whether a pay-history line is of a breakout row's item: deduction lines
// (kind 2) for deduction codes, employer lines (kind 3) for employer codes.
bool V9CHECKROUTINES_YTDINVRREPORT(const YTDRecord& line);
// Whether a register entry allocates an amount to a breakout row's item.
bool V9CHECKROUTINES_ITEMINVRREPORT(const V9Register& entry);
// The pay-history line kind of an item code: 2 a deduction, 3 an employer
// contribution, 0 for no item and the special codes (no pay-history lines).
SmallInt V9CHECKROUTINES_SUBVARTYPE(SmallInt code);
// The part of an entry's amount that it allocates to the breakout rows' items.
int64_t V9CHECKROUTINES_MATCHEDVRAMOUNT(const V9Register& entry);
