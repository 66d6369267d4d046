// Stored payments: memorized descriptions of the tax and liability deposits a
// company makes again and again (title, payee, the kind of deposit, how often
// it falls due and which payroll items it settles), their editor, and what the
// pay history says is still owed for them.
//
// "Stored Payments" is a data file in the registers folder (folder-table slot
// 2), type 'pref', creator 'DivA': a flat run of 288-byte PaymentRec rows
// (type name "PaymentRec", stored big-endian) with no header. A payment is
// addressed by its row number counted from 0; removing one closes the gap.
// The order of the rows is the order in which every list shows them.
//
// Item codes of a payment (and of a register entry paying it): n > 0 the
// deduction item n of "Deduction Types" (counted from 1), -n the employer item
// n of "Employer Contributions", kAdvanceEICCode the advance earned-income
// credit line of the pay history (no item file); 0 an empty slot.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

inline constexpr const char* kStoredPaymentsName = "Stored Payments";
constexpr OSType kStoredPaymentsCreator = FourCC("DivA");
constexpr OSType kStoredPaymentsFileType = FourCC("pref");

constexpr SmallInt kPaymentSlots = 10;
// The item code of the advance earned-income credit (hexadecimal 8003).
constexpr SmallInt kAdvanceEICCode = -32765;

// Item kinds of a payment's slots and of the editor's item list (the line
// kinds of the pay history).
enum : uint8_t {
    kPayItemNone = 0,
    kPayItemDeduction = 2,
    kPayItemEmployer = 3,
    kPayItemAdvanceEIC = 8,
};

#pragma pack(push, 2)
// One stored payment (288 bytes, type name "PaymentRec").
struct PaymentRec {
    PStr<50> title;                 // 0: never empty when saved by the editor
    uint8_t pad51;
    PStr<50> payee;                 // 52: "Pay to the order of" of the liability check
    uint8_t pad103;
    PStr<50> memo;                  // 104: carried to the register entry
    uint8_t pad155;
    PStr<100> category;             // 156: carried to the register entry (its address block)
    uint8_t pad257;
    SmallInt items[kPaymentSlots];  // 258: item codes, filled from slot 0 without gaps, 0 empty
    SmallInt kind;                  // 278: the item of the deposit-type menu (409); 1 none chosen
    LongInt origin;                 // 280: -1 made in the editor or memorized; 0 a default payment
    LongInt flags;                  // 284: bits 0-6 the frequency (exactly one set), the others 0
};
#pragma pack(pop)
static_assert(sizeof(PaymentRec) == 288, "PaymentRec is stored as 288 bytes");
static_assert(offsetof(PaymentRec, payee) == 52 && offsetof(PaymentRec, memo) == 104 &&
              offsetof(PaymentRec, category) == 156 && offsetof(PaymentRec, items) == 258 &&
              offsetof(PaymentRec, kind) == 278 && offsetof(PaymentRec, origin) == 280 &&
              offsetof(PaymentRec, flags) == 284);
constexpr LongInt kPaymentRecBytes = LongInt(sizeof(PaymentRec));

// Frequency bits of PaymentRec::flags: bit 0 none, bit k (1-6) the item k + 2
// of the frequency menu (9403).
constexpr LongInt kPaymentFrequencyMask = 0x7F;
constexpr SmallInt kPaymentQuarterlyBit = 4;

// The ten item slots of one payment carried through the liability scan (memory only).
struct PaymentTransferRec {
    std::array<uint8_t, kPaymentSlots> kinds{};    // kPayItem…
    std::array<SmallInt, kPaymentSlots> indexes{};  // counted from 1; 7 for the advance EIC slot
    std::array<int64_t, kPaymentSlots> amounts{};   // cents, summed in 64 bits
};

// The window of a liability scan (memory only).
struct PayIncludeDateRec {
    SmallInt mode = 0;   // 1 the year computation, 5 PAYMENTS_GETPAYMENTAMOUNTS; not read by the scan
    LongWord start = 0;  // seconds since 1904; compared by calendar day
    LongWord finish = 0;
};

// One entry of the editor's item list (memory only), a chain of handles
// headed by PAYMENTS_FIRSTINCLUDE: the advance EIC entry, then every
// deduction item, then every employer item.
struct PayIncludeItemRec;
using PayIncludeItemHndl = PayIncludeItemRec**;
struct PayIncludeItemRec {
    PStr<32> title;
    uint8_t kind = 0;     // kPayItem…
    uint8_t typeBit = 0;  // the highest of bits 0-14 set in the item's type word; 1 for advance EIC
    SmallInt index = 0;   // record number counted from 1 in its file; 6 for advance EIC
    bool included = false;
    PayIncludeItemHndl next = nullptr;
};
extern PayIncludeItemHndl PAYMENTS_FIRSTINCLUDE;

// One line of the payment-history window (memory only), a chain headed by
// PAYMENTS_FIRSTPAYMENTVIEW.
constexpr SmallInt kPaymentViewRows = 5;
constexpr SmallInt kPaymentViewColumns = 8;
constexpr SmallInt kPaymentViewCells = kPaymentViewRows * kPaymentViewColumns;
struct PaymentViewRec;
using PaymentViewHndl = PaymentViewRec**;
struct PaymentViewRec {
    PStr<32> title;
    PStr<40> payee;
    int64_t remaining = 0;  // cents
    SmallInt kind = 0;
    // Read row by row: -1 no deposit expected, 0 expected and not made, else the date of a deposit.
    std::array<LongInt, kPaymentViewCells> cells{};
    PaymentViewHndl next = nullptr;
};
extern PaymentViewHndl PAYMENTS_FIRSTPAYMENTVIEW;

// Resources.
enum : SmallInt {
    kPaymentEditDialog = 406,
    kPaymentConfirmAlert = 285,
    kPaymentKindMenu = 409,
    kPaymentFrequencyMenu = 9403,
    kPaymentInquiryDialog = 9403,
    kPaymentInquiryYearMenu = 9404,
};
// Items of the editor (dialog 406).
enum : DialogItemIndex {
    kPayEditOK = 1,
    kPayEditCancel = 2,
    kPayEditTitle = 3,
    kPayEditPayee = 4,
    kPayEditCategory = 5,
    kPayEditMemo = 6,
    kPayEditFrame7 = 7,
    kPayEditFrame10 = 10,
    kPayEditReminders = 11,
    kPayEditListFrame = 12,
    kPayEditScrollPlace = 13,
    kPayEditKindPopup = 14,
    kPayEditFrequencyPopup = 15,
    kPayEditCount = 16,
};
// Items of the payment-history window (dialog 9403).
enum : DialogItemIndex {
    kPayInqDone = 1,
    kPayInqHidden2 = 2,
    kPayInqListArea = 4,
    kPayInqScrollPlace = 5,
    kPayInqToday = 6,
    kPayInqYearPopup = 7,
    kPayInqDontShow = 9,
};

// ---- The file --------------------------------------------------------------------

// Creates "Stored Payments" with the four default payments of a new company.
// An existing file is left as it is (true). False, the user told, when the
// file could not be written: no half-written file is left behind.
bool CreateDefaultPayments();
// Removes row n; the later payments move one row forward, and the removal is
// written to the "Payroll Log". Out of range: nothing, false. False, the
// user told and the rows as they were, when the file could not be rewritten.
bool PAYMENTS_DELETEPAYMENT(SmallInt n);

// ---- The editor -----------------------------------------------------------------

// Dialog 406: n = -1 a blank new payment; asNew a new payment starting from
// rec (always appended); otherwise row n. True when the user confirmed with
// OK and the payment was written.
bool PAYMENTS_EDITPAYMENT(SmallInt n, bool asNew, const PaymentRec& rec);
// The item list: builds it (the number of entries), disposes of it, counts the included entries.
SmallInt PAYMENTS_DLPAYHANDLES();
void PAYMENTS_KILLPAYHANDLES();
SmallInt PAYMENTS_NUMITEMSINCLUDED();
// The type label of an item list entry.
Str255 PAYMENTS_RETURNSTRFROMEPTYPE(SmallInt kind, SmallInt typeBit);
// Redraws the editor with the list from row top.
void PAYMENTS_UPDATEEPWINDOW(DialogPtr dialog, SmallInt top);
// Toggles the visible row (from 0) below the list's first visible row top;
// false (a beep) when there is no such row or an 11th entry would be included.
bool PAYMENTS_SWITCHFLAG(SmallInt top, SmallInt row);

// ---- What is owed -----------------------------------------------------------------

// The slots of rec into transfer with each slot's item title ("Advanced EIC",
// empty for an empty slot); the amounts the "Master List" employees accrued
// for each slot in the calendar year, less the non-void register payments
// allocated to it for a period of that year, never below 0; paid receives the
// allocated total. The result is the sum of the ten amounts.
int64_t PAYMENTS_GETYEARTODATELIABILITY(const PaymentRec& rec, PaymentTransferRec& transfer,
                                        std::array<PStr<32>, kPaymentSlots>& titles, SmallInt year, int64_t& paid);
// The scan: adds to transfer's amounts what the employees of the list accrued
// for each slot in the window (by posting date, calendar days, both ends
// included), subtracts the current register's non-void payments whose period
// falls in the window and adds them to paid; negative amounts become 0.
void PAYMENTS_DLPAYMENT(const Str255& listName, const PayIncludeDateRec& dates, PaymentTransferRec& transfer,
                        int64_t& paid);
// The scan for the list and window with a paid total of its own (discarded);
// transfer's amounts are added to (callers clear them). Always true.
bool PAYMENTS_GETPAYMENTAMOUNTS(PaymentTransferRec& transfer, const Str255& listName, LongWord start,
                                LongWord finish);
// transfer's slots from a payment's item codes (amounts 0).
void PaymentTransferFromRec(const PaymentRec& rec, PaymentTransferRec& transfer);

// ---- The payment-history window ----------------------------------------------------

// Dialog 9403. userAsked false at start-up: checking "don't show" then tells
// the user how to turn it back on.
void PAYMENTS_PAYMENTINQUIRY(bool userAsked);
// Rebuilds the payment lines for the calendar year of date.
void PAYMENTS_DOWNLOADPAYMENTVIEWS(LongWord date);
void PAYMENTS_DISPOSEPAYMENTVIEWS();
void PAYMENTS_DRAWPAYMENTVIEWS(ControlHandle scrollBar);
void PAYMENTS_VIEWPAYMENTSSCROLLTEXT(ControlHandle scrollBar, ControlPartCode part);
SmallInt PAYMENTS_LINESNEEDEDPERHANDLE();
SmallInt PAYMENTS_TOTALLINESNEEDED();
bool PAYMENTS_SAMEYEAR(LongWord a, LongWord b);
SmallInt PAYMENTS_GETLASTDAY(SmallInt month, SmallInt year);

// Disposes of the item list and the payment lines (the module's state).
void ResetPaymentsGlobals();

// The parts of the routines above that work on rows in memory.
namespace payments {
// The folder of "Stored Payments" (the registers folder).
LongInt PaymentsFolder();
// Every row of "Stored Payments" (none when it is missing); a trailing partial
// row is ignored. The rows are read as they are paid (PayEachItemOnce), so
// that no list, check or sum counts an item for two payments.
OSErr ReadPayments(std::vector<PaymentRec>& rows);
// Row n as ReadPayments reads it; false (rec unchanged) when it cannot be read.
bool ReadPayment(SmallInt n, PaymentRec& rec);
// An item is paid by one stored payment: the first row that holds its code.
// A later row that holds it too (a file made before the editor refused that,
// or a code twice in one row) loses it there, and its remaining codes close
// up from slot 0.
void PayEachItemOnce(std::vector<PaymentRec>& rows);
// The first row other than `except` that holds item code `code` as the rows
// are paid; -1 when none does.
int PaymentHolding(const std::vector<PaymentRec>& rows, SmallInt code, int except);
// Rewrites row n (n >= 0) or appends (n < 0), creating the file when missing.
OSErr WritePayment(SmallInt n, const PaymentRec& rec);
// The four default payments, in their order.
std::vector<PaymentRec> DefaultPayments();
// Expected deposits per year of a flag word: the highest set frequency bit wins.
SmallInt DepositsPerYear(LongInt flags);
// Whether a posting date lies in the window (calendar days, both ends included).
bool InWindow(LongWord date, LongWord start, LongWord finish);
// The first day of the month a register entry's period code and year stand for.
LongWord LiabilityDate(SmallInt period, SmallInt year);
// Puts a deposit date into a line's cells: the first 0 cell, else all cells
// move one place to the front and the date goes into the last.
void AddDeposit(std::array<LongInt, kPaymentViewCells>& cells, LongWord date);
// The frequency menu item that a flag word stands for (1 none).
SmallInt FrequencyItem(LongInt flags);
// The flag word with its frequency bits set from frequency menu item v.
LongInt FlagsForFrequencyItem(LongInt flags, SmallInt v);
// While one lives, PAYMENTS_DLPAYMENT reads each employee list, pay history
// and the current check register once and keeps what it read, so that the
// amounts of every stored payment come from one reading of the files. For a
// loop that computes them and writes nothing; an inner one shares the outer's.
class ReadOnce {
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;

private:
    bool owns_ = false;
};
}  // namespace payments
