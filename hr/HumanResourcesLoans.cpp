// The loan section of the HR tab: the loan and payroll-advance set-up of an
// employee or the company's defaults, the advance and the loan details. The
// loan engine fills and reads the fields; a bad entry keeps the section.
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "benefits/BenefitFiles.h"
#include "benefits/LoanManager.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr SmallInt kFirstLoanItem = 99;
constexpr SmallInt Item(SmallInt field) { return SmallInt(kFirstLoanItem + field); }
constexpr SmallInt kFeeBox = Item(loanmanager::kFeeBox);
constexpr SmallInt kInterestBox = Item(loanmanager::kInterestBox);
constexpr SmallInt kRepayPopup = Item(loanmanager::kDeductionPopup);
constexpr SmallInt kPayment = Item(loanmanager::kPaymentField);
constexpr SmallInt kFee = Item(loanmanager::kFeeField);
constexpr SmallInt kGrace = Item(loanmanager::kGraceField);
constexpr SmallInt kRate = Item(loanmanager::kRateField);
constexpr SmallInt kLoanAmount = Item(loanmanager::kLoanAmountField);
constexpr SmallInt kBalance = Item(loanmanager::kBalanceField);
constexpr SmallInt kRemaining = Item(loanmanager::kRepaidText);
constexpr SmallInt kLoanSave = 2142;

void SetMoney(SmallInt item, LongInt cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    SetDialogItemText(utilities::DialogItemHandle(EZDialog(), item), text);
}

LongInt Money(SmallInt item) {
    Str255 text;
    GetDialogItemText(utilities::DialogItemHandle(EZDialog(), item), text);
    return UTILITIES_STRINGTODOLLAR(text, 2);
}

// Runs a loan window with Quit disabled.
template <typename F>
void WithoutQuit(F f) {
    MenuRef file = GetMenuHandle(kFileMenu);
    if (file) DisableMenuItem(file, kQuitItem);
    f();
    if (file) EnableMenuItem(file, kQuitItem);
}

// The held loan's amount lent, balance, payment and what was repaid of it.
void ShowHeldAmounts(bool payment) {
    const LMMemDataRec& held = LOANMANAGER_G_LMGLOBALS;
    if (!held.data) return;
    const LMDataRec& d = **held.data;
    SetMoney(kLoanAmount, d.loanAmount);
    SetMoney(kBalance, d.balance);
    if (payment) SetMoney(kPayment, d.paymentAmount);
    SetMoney(kRemaining, loanmanager::RepaidAmount(d.loanAmount, d.balance));
}

// A box turns its fields on and off: a field that is off is drawn dimmed and
// takes no click, key or Tab stop.
void Toggle(SmallInt box, SmallInt first, SmallInt last) {
    ControlHandle c = EZControl(box);
    if (!c) return;
    SetControlValue(c, GetControlValue(c) ? 0 : 1);
    const bool on = GetControlValue(c) != 0;
    for (SmallInt item = first; item <= last; ++item) utilities::EnableDialogItem(EZDialog(), item, on);
    hrtab::MarkChanged(kLoanSave);
}

}  // namespace

void HUMANRESOURCES_V15LOADLOANMANAGERSCREEN(bool saveFirst) {
    if (saveFirst && !HUMANRESOURCES_V15SAVELOANMANAGERSCREEN()) return;
    hrtab::ChooseEmployee();
    LOANMANAGER_LOADLOANMANAGER(HUMANRESOURCES_G_HRTABDATA.SettingsMode);
    LOANMANAGER_LOADLMDIALOG(EZDialog(), kFirstLoanItem);
    hrtab::MarkSaved(kLoanSave);
}

bool HUMANRESOURCES_V15SAVELOANMANAGERSCREEN() {
    if (!LOANMANAGER_SAVELMDIALOG(EZDialog(), kFirstLoanItem)) {
        MYICONUTILS_ENABLEICON(kLoanSave);
        return false;
    }
    const long fullBefore = platform::FullDiskFailures();
    if (const OSErr err = LOANMANAGER_SAVELOANMANAGER(); err != noErr) {
        const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
        const Str255 file = hr.SettingsMode ? benefitfiles::FileTableEntry(kFileCompany) : Str255(hr.EmployeeName);
        utilities::TellNotWritten("loan set-up", "the file " + benefitfiles::FileText(file) + " could not be written" +
                                                     utilities::WriteErrorTail(err, fullBefore));
        return false;
    }
    hrtab::MarkSaved(kLoanSave);
    return true;
}

void HUMANRESOURCES_V15HANDLELOANMANAGERBALANCECHANGE() {
    SetMoney(kRemaining, loanmanager::RepaidAmount(Money(kLoanAmount), Money(kBalance)));
}

void HUMANRESOURCES_V15VIEWLOANMANAGERDETAILS() {
    WithoutQuit([] {
        const LongInt balance = LOANMANAGER_VIEWLOANMANAGERDETAILS();
        SetMoney(kBalance, balance);
        if (LOANMANAGER_G_LMGLOBALS.data) SetMoney(kRemaining, loanmanager::RepaidAmount((**LOANMANAGER_G_LMGLOBALS.data).loanAmount, balance));
    });
}

void HUMANRESOURCES_V15HANDLEADVANCE() {
    // The advance starts from the set-up as shown: changes not yet saved
    // (the repaying deduction among them) are saved first.
    if (TheTabData().changed && !HUMANRESOURCES_V15SAVELOANMANAGERSCREEN()) return;
    WithoutQuit([] {
        LongInt paid = 0;
        LOANMANAGER_MAKEPAYROLLADVANCE(paid);
        if (paid != 0) ShowHeldAmounts(true);
    });
}

namespace hrtab {

void HandleLoanItem(const EventRecord& event, SmallInt item) {
    switch (item) {
    case kFeeBox: Toggle(kFeeBox, kFee, kFee); return;
    case kInterestBox: Toggle(kInterestBox, kGrace, kRate); return;
    case kRepayPopup: MarkChanged(kLoanSave); return;
    default:
        if (item < kPayment || item > kRemaining || !HUMANRESOURCES_V14CHECKKEYEVENT(event)) return;
        MarkChanged(kLoanSave);
        if (item == kLoanAmount || item == kBalance) HUMANRESOURCES_V15HANDLELOANMANAGERBALANCECHANGE();
        return;
    }
}

}  // namespace hrtab
