// The liability look-up list, the account split dialog and the post-payroll
// liabilities dialog.
//
// The look-up list holds one entry per stored payment of the company ("Stored
// Payments", ledgers/Payments.h): what its items still owe for the current
// year, what was paid this year, the amount the user is about to pay and how
// that amount divides among the payment's items. It lives in memory only,
// from V11UTILITIES_LOOKUPVALUES to V11UTILITIES_KILLVALUES. The post-payroll
// dialog (11500) and the process-payroll wizard's liabilities page work on it;
// the account split dialog (11501) divides one entry's amount among its items.
#pragma once

#include <cstdint>

#include "ledgers/NewUtilsRegisters.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"
#include "ui/BassTextSupport.h"

// Dialogs and menus.
constexpr SmallInt kPostPayrollDialog = 11500;
constexpr SmallInt kAccountSplitDialog = 11501;
constexpr SmallInt kRegsPopupMenu = 670;
// The rows the post-payroll dialog shows at once.
constexpr SmallInt kLiabVisibleRows = 7;
// Bit of the DefaultBlock option word: no automatic liability checks.
constexpr SmallInt kNoAutoLiabChecksBit = 25;
// Bit of GLOBALVARIABLES_G_V10PREFFLAGS: the post-payroll dialog was last closed short.
constexpr SmallInt kPostPayrollShortBit = 10;

struct V11Liability;
using V11LiabilityPtr = V11Liability*;
using V11LiabilityHndl = V11Liability**;

// One entry of the look-up list (memory only).
struct V11Liability {
    PStr<50> title;              // the stored payment's title
    int64_t amountDue;           // cents still due this year over the payment's items
    int64_t paidThisYear;        // cents the register paid for them this year
    LongInt amountToPay;         // cents of the check to write (0 when one check cannot hold the amount due)
    SmallInt paymentNumber;      // record number of the stored payment, from 0
    LongInt itemAmounts[10];     // share of each item in amountToPay
    PStr<32> itemNames[10];      // the items' titles (empty where the payment names none)
    bool pay;                    // chosen for payment
    bool split;                  // more than one item: the amount must be divided
    V11LiabilityHndl next;       // nil at the end
};

// ---- The look-up list ---------------------------------------------------------

// Head of the list, in "Stored Payments" order; nil when empty or freed.
extern V11LiabilityHndl V11UTILITIES_G_FIRSTV11LIABILITY;
// The entry whose amount field has the focus in the post-payroll dialog.
extern V11LiabilityHndl V11UTILITIES_G_ITEMNOWEDITING;

// Builds the list from "Stored Payments" for the current year (an earlier
// list must have been freed by its user).
void V11UTILITIES_LOOKUPVALUES();
// The number of entries (the two are the same).
SmallInt V11UTILITIES_COUNTLIABILITIES();
SmallInt V11UTILITIES_COUNTVALUES();
// Title, amount due and paid-this-year of the n-th entry (from 1); an empty
// title and zeros when there is none.
void V11UTILITIES_GETLIABILITYDATA(SmallInt n, Str255& title, int64_t& due, int64_t& paid);
// A check-register entry for the n-th entry (from 1); untouched when there is none.
void V11UTILITIES_V17FILLPAYMENTRECORD(SmallInt n, V9Register& entry);
// Frees every entry; the head becomes nil.
void V11UTILITIES_KILLVALUES();
// The entry at position (scroll value + offset), counted from 1; nil outside the list.
V11LiabilityHndl V11UTILITIES_RETURNPROPERHANDLEOFFSET(ControlRef scrollBar, SmallInt offset);
// The entry at position (scroll value), counted from 0: the first visible row.
V11LiabilityHndl V11UTILITIES_RETURNPROPERHANDLE(ControlRef scrollBar);
// True when no entry is chosen for payment.
bool V11UTILITIES_NOTHINGSELECTED();

// ---- The account split dialog ------------------------------------------------------

// Divides entry's amount to pay among its items (dialog 11501). True when
// closed with OK (the item amounts then add up to the amount to pay); false
// when closed without accepting, the item amounts then as they were. The
// amount to pay is never changed here.
bool V11UTILITIES_HANDLEACCOUNTSPLIT(V11LiabilityHndl entry);

// ---- The post-payroll liabilities dialog --------------------------------------------

// The dialog's amount fields (one per visible row) and the focused one.
extern BassTextHndl V11UTILITIES_G_V11LIABFIRSTTEXT;
extern TEHandle V11UTILITIES_G_V11LIABCURRENTTEXT;

// Runs dialog 11500 to its end: the liabilities of the current year, their
// checks written for the chosen ones. onRequest: opened by the user (File menu).
// A changed amount whose division is cancelled is put back (amount, division
// and the rows shown). The checks are written in list order; one that is not
// printed or recorded is told and ends the run, so it and the later ones are
// entered nowhere.
void V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(bool onRequest);
// Makes up to count (at most seven) amount fields in the column r.
void V11UTILITIES_SETUPLIABTEXTS(DialogRef dialog, const Rect& r, SmallInt count);
// Sets the seven rows' check boxes from the entries shown from the scroll position.
void V11UTILITIES_SETCHECKBOXES(DialogRef dialog, ControlRef scrollBar);
// The field after (or before) the focused one, wrapping at both ends.
BassTextHndl V11UTILITIES_RETURNNEXTLIABTEXT(bool backwards);
// A field's position from 1; 0 when it is not one of the dialog's fields.
SmallInt V11UTILITIES_RETURNTEXTINDEX(BassTextHndl field);
SmallInt V11UTILITIES_RETURNTEXTINDEXTE(TEHandle te);
// The scroll bar's action: arrows move one row, page parts ten.
void V11UTILITIES_LIABLISTHANDLESCROLL(ControlRef control, SmallInt part);

// Resets the module's state (tests and company switches).
void ResetV11Utilities();

// The amount fields of the two dialogs: right-aligned TextEdit fields in
// the theme's small system font that hold an amount with two decimals.
namespace v11utilities {
// Backspace, ',', '.', '-' and the digits: the only keys an amount field takes.
bool IsAmountKey(uint8_t ch);
// The amount with two decimals ("1,234.56").
Str255 AmountText(int64_t cents);
// A new field over r in the current port holding the amount; nil when out of memory.
TEHandle NewAmountField(const Rect& r, LongInt cents);
// The field's text read strictly as money in cents, 0.00 or more (blanks only
// are 0). A text refused (not money, or below zero) is named in a message,
// the field keeps the focus and the result is False: nothing may be taken.
bool ReadFieldAmount(TEHandle te, LongInt& cents);
// Writes an amount into the field.
void SetFieldAmount(TEHandle te, LongInt cents);
// The focus frame one pixel outside the field (its bottom edge one pixel
// higher): black to show the focus, white to take it away.
void FrameField(TEHandle te, bool focused);
// Gives the field the focus: active, its whole text selected, framed.
void FocusField(TEHandle te);
// Takes the focus away: the frame erased, the field inactive.
void UnfocusField(TEHandle te);
// Escape or Command-W (either case).
bool IsCancelKey(const EventRecord& event);
}  // namespace v11utilities
