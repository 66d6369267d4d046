/*
 * Works the deposit-period pop-ups of the liability rows. Filling walks the linked list of
 * liabilities in step with the rows and sets the pop-ups from a payment's quarterly flag and the
 * run date; reading turns a missing pop-up or an out-of-range value into 1.
 */
#include "payrun/V17WizardLiabilities.h"

#include "ledgers/Payments.h"
#include "ledgers/V11Utilities.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardReports.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"

namespace {

constexpr DialogItemIndex kFirstPeriodItem = 40;  // row k: 40 + 7k
constexpr SmallInt kRowItems = 7;

ControlHandle PeriodPopup(SmallInt k) {
    ControlHandle c = nullptr;
    if (V17WIZARD_G_V17PROCESSPAYROLLWINDOW)
        GetDialogItemAsControl(V17WIZARD_G_V17PROCESSPAYROLLWINDOW, DialogItemIndex(kFirstPeriodItem + kRowItems * k),
                               &c);
    return c;
}

}  // namespace

SmallInt V17WIZARD_DEFAULTLIABILITYPERIOD(LongInt paymentFlags, LongWord runDate) {
    if (!(paymentFlags & (LongInt(1) << kPaymentQuarterlyBit))) return 1;
    DateTimeRec d{};
    SecondsToDate(runDate, &d);
    // January to March gives 2 and October to December 5; for August, (8 - 1) / 3 + 2 is 4.
    return SmallInt((d.month - 1) / 3 + 2);
}

void V17WIZARD_FILLLIABILITYPERIODS(SmallInt rows) {
    V11LiabilityHndl entry = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (SmallInt k = 0; k < rows && entry; ++k, entry = (**entry).next) {
        ControlHandle popup = PeriodPopup(k);
        if (!popup) continue;
        PaymentRec payment{};
        // A payment that can't be read counts as having no flags, so its row opens on the whole
        // year.
        const LongInt flags = payments::ReadPayment((**entry).paymentNumber, payment) ? payment.flags : 0;
        const SmallInt value = V17WIZARD_DEFAULTLIABILITYPERIOD(flags, V17WIZARD_RUNDATE());
        V17WIZARD_SETPOPUPCHOICE(popup, value);
    }
}

SmallInt V17WIZARD_LIABILITYPERIOD(SmallInt k) {
    ControlHandle popup = PeriodPopup(k);
    const SmallInt value = popup ? GetControlValue(popup) : SmallInt(1);
    return value >= 1 && value <= 17 ? value : SmallInt(1);
}
