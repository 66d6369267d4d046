// The loan manager: an employee's loan (a set-up and a ledger of dated
// entries) and its repayment by a deduction on the paychecks.
//
// Where the loans live:
// - the employee's loan: resources 'LnSU' 128 (the set-up, one LMDataRec,
//   type name "LMDataHndl") and 'LnDT' 128 (the ledger: LMDetailRec entries one
//   after another in the order they were added, no header, read and written as
//   raw bytes, each entry converted by itself as "LMDetailHndl") in the
//   resource fork of the employee's file, in the employees folder
//   (GLOBALVARIABLES_ALTVREFS[1]); the current employee is the one named by
//   the defaults' file table (DefaultBlock::fileNames[kFileEmployee]);
// - the company's loan defaults, which an employee without a set-up of his
//   own receives: the same two resources in the company file
//   (DefaultBlock::fileNames[kFileCompany], in GLOBALVARIABLES_ALTVREFS[0]).
// Each operation opens the one file it needs (shared read-write) and lets it
// go again; the resource file that was current before stays current. A file
// that cannot be opened gives nothing: loading holds a fresh default set-up
// in memory and writes nothing, saving writes nothing and logs it. No other
// file ever receives the loan resources.
//
// One loan is held in memory at a time (LOANMANAGER_G_LMGLOBALS), in host
// order, until the next load replaces it.
//
// Money is cents, dates seconds since 1904; percentages are stored with five
// implied decimals (10,000,000 = 100 %).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

constexpr ResType kLoanSetupType = FourCC("LnSU");
constexpr ResType kLoanLedgerType = FourCC("LnDT");
constexpr ResID kLoanResID = 128;

// Bits of LMDetailRec::flags (bit 0 the least significant). An entry lowers
// the balance when lmLowersBalance is set; a voided entry counts for nothing.
enum : SmallInt {
    lmLowersBalance = 0,
    lmKindDraw = 10,
    lmKindAdvance = 11,
    lmKindLoanFee = 12,
    lmKindInterest = 13,
    lmKindPayment = 20,  // always with lmLowersBalance
    lmKindAdjustment = 25,
    lmVoided = 31,
};

// Bits of LMDataRec::flags.
enum : SmallInt {
    lmFeeOn = 0,              // the loan fee is switched on in the HR tab
    lmInterestOn = 1,         // interest is charged
    lmAdvanceByCheck = 10,    // the last advance was paid by a printed check
    lmKeepPaymentCount = 15,  // after an advance keep the number of payments (else the payment amount)
    lmFeeDeducted = 20,       // the last advance had its fee deducted from the amount paid out
};

#pragma pack(push, 2)
// The loan set-up (44 bytes, 'LnSU' 128, "LMDataHndl").
struct LMDataRec {
    LongInt balance;            // 0: amount owed, cents
    LongInt paymentAmount;      // 4: the amount to deduct per check
    LongInt loanAmount;         // 8: the amount lent at the start (entered by the user only)
    LongInt minimumPayment;     // 12: the least payment once percentOfNet has cut it
    LongInt loanFee;            // 16: fee charged on each payroll advance; 0 none
    LongInt percentOfNet;       // 20: most one check may repay, percent of net pay, 5 implied decimals
    LongInt interestRate;       // 24: yearly rate, percent with 5 implied decimals (as the HR tab shows it)
    SmallInt graceDays;         // 28: days after balanceStartDate before interest is charged
    SmallInt deductionIndex;    // 30: the repaying deduction's index in its item file + 1; -1 none
    LongWord balanceStartDate;  // 32: date from which the balance has been non-zero; 0 while it is 0
    LongWord lastInterestDate;  // 36: date of the last interest charge
    LongInt flags;              // 40: lm… bits above
};

// One ledger entry (16 bytes, "LMDetailHndl").
struct LMDetailRec {
    LongWord date;    // 0
    LongInt amount;   // 4: cents, positive
    LongInt flags;    // 8: lm… entry bits above
    uint32_t next;    // 12: the stored link placeholder; means nothing, stored as 0
};
#pragma pack(pop)
static_assert(sizeof(LMDataRec) == 44, "LMDataRec is stored as 44 bytes");
static_assert(offsetof(LMDataRec, percentOfNet) == 20 && offsetof(LMDataRec, interestRate) == 24 &&
              offsetof(LMDataRec, graceDays) == 28 && offsetof(LMDataRec, deductionIndex) == 30 &&
              offsetof(LMDataRec, balanceStartDate) == 32 && offsetof(LMDataRec, lastInterestDate) == 36 &&
              offsetof(LMDataRec, flags) == 40);
static_assert(sizeof(LMDetailRec) == 16, "LMDetailRec is stored as 16 bytes");
static_assert(offsetof(LMDetailRec, amount) == 4 && offsetof(LMDetailRec, flags) == 8);

using LMDataHndl = LMDataRec**;

// One entry of the ledger in memory: the stored entry first (so the
// "LMDetailHndl" conversion of the handle converts it), then the link.
struct LMDetailNode;
using LMDetailHndl = LMDetailNode**;
struct LMDetailNode {
    LMDetailRec rec;
    LMDetailHndl next;
};

// The loan held in memory (memory only).
struct LMMemDataRec {
    PStr<32> fileName;               // the employee file whose loan is held; empty for the company defaults
    bool isCompanyDefaults = false;  // the loan held is the company file's
    LMDataHndl data = nullptr;       // the set-up, detached from its file, host order; nil when none is held
    LMDetailHndl firstDetail = nullptr;  // the ledger in stored order
};
extern LMMemDataRec LOANMANAGER_G_LMGLOBALS;

// The set-up that an employee receives when neither his file nor the company
// file has one: everything 0 but percentOfNet 100 %, graceDays 30 and
// deductionIndex -1.
LMDataRec LoanSetupDefaults();

// Empties LOANMANAGER_G_LMGLOBALS (the handles held are released). Start-up.
void LOANMANAGER_INITLOANMANAGER();
// Makes the held loan the company defaults (true) or the current employee's
// (false), clearing the four loan amount slots. An employee file without a
// set-up is given one at once: a copy of the company's, or the defaults.
void LOANMANAGER_LOADLOANMANAGER(bool companyDefaults);
// Writes the held loan back to its file (the held employee's, or the company
// file): the ledger ('LnDT' removed when empty) and the set-up, in one write
// of the fork. A zero balance clears both dates first; an employee's ledger
// is first made to agree with the balance. Clears the current tab's
// unsaved-changes flag once written. noErr when written or when nothing is
// held; otherwise the error, which is logged, and nothing is written.
OSErr LOANMANAGER_SAVELOANMANAGER();
// Appends an Adjustment entry when the ledger's running balance (its entries
// not voided) differs from the held balance.
void LOANMANAGER_CHECKBALANCEAGAINSTRUNNINGBALANCE();
// Appends an entry dated now with the amount and the kind bit (a Payment
// also lowers the balance) to the held ledger.
void LOANMANAGER_LMADDDETAIL(LongInt amount, LongInt kindBit);
// The repayment the check being calculated takes, from the current
// employee's own set-up as stored (never created here): payment and the
// balance remaining after it, and the repaying deduction (left as the caller
// set it when there is no loan to repay). A check whose net pay is zero or
// negative repays nothing. With interest on, slot 0 of the loan amounts gets
// the interest estimate.
void LOANMANAGER_CHECKLOANMANAGER(LongInt& payment, LongInt& remaining, SmallInt& deductionIndex, LongInt netPay);
// True when the check in memory (GLOBALVARIABLES_FIRSTYTD) has a line of the
// current employee's loan deduction, with that line's amount. Loads the
// employee's loan.
bool LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(LongInt& amount);
// Posts a repayment of amount on the current employee's loan: a Payment
// entry, the interest then due (on the balance after the payment), and a save.
// newBalance receives the balance after the payment. netPay is not used.
void LOANMANAGER_MAKELOANPAYMENT(LongInt& amount, LongInt& newBalance, LongInt netPay);
// Loads the current employee's loan and returns its balance.
LongInt LOANMANAGER_LOANMANAGERGETBALANCE();
// Stores each non-zero argument in its loan amount slot.
void LOANMANAGER_LOANMANAGERSETGLOBALS(LongInt payment, LongInt balance, LongInt fee, LongInt extra);
// Loads the current employee's loan, posts the non-zero slots and saves.
void LOANMANAGER_LOANMANAGERFLUSHGLOBALS();

// ---- The HR tab's loan fields and the ledger window -------------------------------------

namespace loanmanager {
// The items of the loan group, relative to its first item.
enum : SmallInt {
    kFeeBox = 8, kInterestBox = 9, kDeductionPopup = 16, kPaymentField = 17, kMinimumField = 18,
    kPercentField = 19, kFeeField = 20, kGraceField = 21, kRateField = 22, kLoanAmountField = 23,
    kBalanceField = 24, kRepaidText = 25,
};
// What is repaid of a loan: the amount lent less what is still owed. A balance
// above the amount lent (interest and fees charged, or a balance entered with
// no amount lent) means nothing of it is repaid yet, never a negative amount.
LongInt RepaidAmount(LongInt loanAmount, LongInt balance);
// The window texts of an entry's kind (the last matching bit wins, in the
// order Payment, Draw, Advance, Loan fee, Interest, Adjustment), and the
// report texts.
std::string KindText(LongInt flags, bool report);
// An employee's loan as stored, without creating anything; false when his
// file has no set-up (or cannot be opened).
bool ReadLoan(const Str255& employeeFile, LMDataRec& setup, std::vector<LMDetailRec>& ledger);
// Whether a deduction item (its type word and tax-table id) can repay a loan:
// a tax never can, since the repayment takes over the amount of its line on
// the check.
bool CanRepayLoan(LongInt typeWord, LongInt taxTableID);
// The deduction that repays a set-up (its index + 1), below 1 for none: a
// set-up naming a tax (made before taxes were kept out of the choice) is
// repaid by nothing, so the tax's own line is never taken over. An item that
// cannot be read is left as named.
SmallInt RepayingDeduction(const LMDataRec& setup);
}  // namespace loanmanager

// Fills the loan group of the dialog (first item `first`) from the held set-up.
void LOANMANAGER_LOADLMDIALOG(DialogPtr dialog, SmallInt first);
// Reads the loan group back into the held set-up. False, with the field
// named in a message and nothing changed, when a field holds text that is
// not a number (a money field takes digits, commas and one point).
bool LOANMANAGER_SAVELMDIALOG(DialogPtr dialog, SmallInt first);
// The ledger window (dialog 19101); the held balance when it closes.
LongInt LOANMANAGER_VIEWLOANMANAGERDETAILS();
// One line of the ledger list; moves running and the held set-up's dates.
Str255 LOANMANAGER_LMMAKEDETAILSTRING(LMDetailHndl entry, LongInt& running);
// The index-th entry of the held ledger (from 1); nil past the end.
LMDetailHndl LOANMANAGER_RETURNDETAILHNDLFROMINDEX(SmallInt index);
// Edits one entry (dialog 19102); true after OK.
bool LOANMANAGER_EDITLMENTRY(LMDetailHndl entry);
// Asks, then removes the entry; true when removed.
bool LOANMANAGER_DELETELMENTRY(LMDetailHndl entry);
// Redraws the ledger window.
void LOANMANAGER_HANDLELMDETAILSUPDATE(bool drawOnly);

// ---- Advances ---------------------------------------------------------------------------

// The advance dialog (19100) on the held employee loan: paid receives the
// amount paid out (0 when nothing was paid). Nothing happens for the company
// defaults or without a held set-up.
void LOANMANAGER_MAKEPAYROLLADVANCE(LongInt& paid);

// ---- Reports ----------------------------------------------------------------------------

struct FSSpec;
void LOANMANAGER_LOANMANAGERREPORTDETAIL(uint8_t where, const FSSpec& spec);
void LOANMANAGER_LOANMANAGERREPORTSUMMARY(uint8_t where, const FSSpec& spec);
// The average of the held loan's Payment entries (voided ones count for
// nothing) as money text; the average is added to total.
Str255 LOANMANAGER_LMFIGUREAVERAGEPAYMENT(LongInt& total);
