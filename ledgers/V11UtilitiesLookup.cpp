// The liability look-up list: one entry per stored payment with what its
// items still owe for the current year.
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "app/GlobalVariables.h"
#include "ledgers/Payments.h"
#include "ledgers/V11Utilities.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"

// Builds and serves a linked list of handles, one for each stored payment that was read, with its
// amount due, paid and offered for the current year. V11UTILITIES_LOOKUPVALUES fills the list in
// payment order, the other functions find entries by 1-based position or by scroll value plus row,
// and V11UTILITIES_KILLVALUES releases it. The head is a global shared with the dialog, so handles
// taken from the list are dead once it has been killed.
V11LiabilityHndl V11UTILITIES_G_FIRSTV11LIABILITY = nullptr;
V11LiabilityHndl V11UTILITIES_G_ITEMNOWEDITING = nullptr;

namespace {

LongWord Now() {
    unsigned long now = 0;
    GetDateTime(&now);
    return LongWord(now);
}

SmallInt YearOf(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return d.year;
}

// The entry at 1-based position n; nil outside the list.
V11LiabilityHndl Nth(LongInt n) {
    if (n < 1) return nullptr;
    V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY;
    // Running past the end leaves h nil, so callers need no separate range check.
    for (LongInt i = 1; h && i < n; ++i) h = (**h).next;
    return h;
}

V11LiabilityHndl NewEntry() {
    Handle h = NewHandleClear(sizeof(V11Liability));
    if (!h) return nullptr;
    auto entry = reinterpret_cast<V11LiabilityHndl>(h);
    // Constructs the struct in the zeroed block, so that its default member values apply.
    new (*entry) V11Liability{};
    return entry;
}

}  // namespace

// Overwrites the head without releasing anything, so a list from an earlier look-up must be killed
// first.
void V11UTILITIES_LOOKUPVALUES() {
    const SmallInt year = YearOf(Now());
    V11UTILITIES_G_FIRSTV11LIABILITY = nullptr;
    std::vector<PaymentRec> payments;
    payments::ReadPayments(payments);
    const payments::ReadOnce readOnce;  // the pay histories and the register, once for every payment
    V11LiabilityHndl last = nullptr;
    // The index is kept in a SmallInt below, so payments past index 32767 are left out.
    for (std::size_t n = 0; n < payments.size() && n <= std::size_t(INT16_MAX); ++n) {
        const PaymentRec& rec = payments[n];
        V11LiabilityHndl entry = NewEntry();
        // Out of memory ends the look-up, but the entries linked so far stay usable.
        if (!entry) break;
        PaymentTransferRec transfer;
        std::array<PStr<32>, kPaymentSlots> titles{};
        int64_t paid = 0;
        const int64_t due = PAYMENTS_GETYEARTODATELIABILITY(rec, transfer, titles, year, paid);
        V11Liability& e = **entry;
        e.title = PStr<50>(Str255(rec.title));
        e.amountDue = due;
        e.paidThisYear = paid;
        // The amount due is shown whole; a check is offered for it only when
        // one check can hold it (else the person types what to pay).
        const bool oneCheck = due > 0 && due <= INT32_MAX;
        // A due of 125000 cents is offered and ticked. A due of 3,000,000,000 cents exceeds
        // INT32_MAX, so the offer and its item amounts are 0 and the row starts unticked.
        e.amountToPay = oneCheck ? LongInt(due) : 0;
        e.pay = oneCheck;
        // The index is zero-based and is what ReadPayment gets later, unlike the 1-based list
        // positions.
        e.paymentNumber = SmallInt(n);
        int named = 0;
        for (int i = 0; i < kPaymentSlots; ++i) {
            e.itemAmounts[i] = oneCheck ? LongInt(transfer.amounts[std::size_t(i)]) : 0;
            e.itemNames[i] = PStr<32>(Str255(titles[std::size_t(i)]));
            if (e.itemNames[i].size() > 0) ++named;
        }
        // Two or more named items mean that a changed amount has to be divided among them.
        e.split = named > 1;
        e.next = nullptr;
        if (last)
            (**last).next = entry;
        else
            V11UTILITIES_G_FIRSTV11LIABILITY = entry;
        last = entry;
    }
    InitCursor();
}

SmallInt V11UTILITIES_COUNTVALUES() {
    SmallInt count = 0;
    for (V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY; h && count < INT16_MAX; h = (**h).next) ++count;
    return count;
}

SmallInt V11UTILITIES_COUNTLIABILITIES() { return V11UTILITIES_COUNTVALUES(); }

void V11UTILITIES_GETLIABILITYDATA(SmallInt n, Str255& title, int64_t& due, int64_t& paid) {
    title = Str255();
    due = paid = 0;
    if (V11LiabilityHndl h = Nth(n)) {
        title = Str255((**h).title);
        due = (**h).amountDue;
        paid = (**h).paidThisYear;
    }
}

// Leaves the register entry untouched when there is no entry at n or its payment cannot be read.
void V11UTILITIES_V17FILLPAYMENTRECORD(SmallInt n, V9Register& entry) {
    V11LiabilityHndl h = Nth(n);
    if (!h) return;
    PaymentRec rec{};
    if (!payments::ReadPayment((**h).paymentNumber, rec)) return;
    const LongWord now = Now();
    entry.number = -1;
    entry.date = now;
    entry.flags = rec.flags | (LongInt(1) << kRegFlagSystemCheck);
    entry.amount = 0;
    entry.balance = 0;
    entry.payee = PStr<40>(Str255(rec.payee));
    entry.memo = PStr<40>(Str255(rec.memo));
    entry.address = PStr<80>(Str255(rec.category));
    for (int i = 0; i < kPaymentSlots; ++i) {
        entry.items[i] = rec.items[i];
        // The amounts come from the list entry, so changes made in the dialog are carried over.
        entry.itemAmounts[i] = (**h).itemAmounts[i];
    }
    entry.periodStart = entry.periodEnd = now;
    entry.depositKind = rec.kind;
    entry.period = 1;
    entry.periodYear = YearOf(now);
}

void V11UTILITIES_KILLVALUES() {
    V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY;
    while (h) {
        // The link must be read before its handle is disposed of.
        V11LiabilityHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    V11UTILITIES_G_FIRSTV11LIABILITY = nullptr;
    V11UTILITIES_G_ITEMNOWEDITING = nullptr;
}

V11LiabilityHndl V11UTILITIES_RETURNPROPERHANDLEOFFSET(ControlRef scrollBar, SmallInt offset) {
    // The scroll value counts the entries above the first row: at value 3, row 1 is entry 4. A nil
    // scroll bar counts as 0.
    const LongInt value = scrollBar ? GetControlValue(scrollBar) : 0;
    return Nth(value + offset);
}

V11LiabilityHndl V11UTILITIES_RETURNPROPERHANDLE(ControlRef scrollBar) {
    return V11UTILITIES_RETURNPROPERHANDLEOFFSET(scrollBar, 1);
}

bool V11UTILITIES_NOTHINGSELECTED() {
    for (V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY; h; h = (**h).next)
        if ((**h).pay) return false;
    // An empty list also counts as nothing selected.
    return true;
}
