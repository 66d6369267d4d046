// Handing a tax deposit prepared on the Liabilities tab to the separate forms
// program as a filled payment coupon.
//
// The tab's deposit lines (amount, item kind, item type word) become the
// payment pass file: a tab-separated text file in the forms-exchange style
// (VER, DAT, CMP, one FRC line per non-zero amount and, for a federal
// deposit, the coupon's form line "CB_941" or "CB_940"), named after the
// coupon form with ".ouf" in the private exchange folder (ExchangeFile.h),
// where the forms program looks for it. The file is replaced only once the
// new one is whole, and the forms program is started only then: when the
// file cannot be written the user is told, nothing is started and the
// hand-off reports failure.
#pragma once

#include <string>

#include "ledgers/V9CheckRoutines.h"
#include "platform/MacTypes.h"

// The deposit handed to the forms program (memory only).
struct EFTPSPassRec {
    Str255 ein;               // the company's federal EIN
    SmallInt formKind = 0;    // 4: the 941 coupon; 3: the 940 coupon or a state coupon
    LongInt amounts[7] = {};  // cents, lines 1-7
    LongInt kinds[7] = {};    // 1 advance EIC, 2 deduction, 3 employer-paid
    LongInt typeWords[7] = {};
    SmallInt quarter = 0;
};

// The federal coupon's form.
inline constexpr const char* kFederalCouponForm = "8109-V Form";

// The hand-off: checks the tab's date and payee, sets the reporting period
// from the tab's period code, chooses the coupon, writes the pass file and
// starts the forms program on the coupon. True when the forms program was
// started; false (the user told why) otherwise.
bool EFTPSLINK_HANDLEEFTPS(const LongArray5& amounts, const LongArray5& kinds, const LongArray5& typeWords,
                           SmallInt period, bool isState, const Str255& stateItemName, SmallInt couponId);
// Checks that the tab's date reads as a date and that its payee is filled
// (both messages are shown when both fail), then sets the reporting period
// GLOBALVARIABLES_THEDATEMODE from period and EFTPSLINK_EFTPSYEAR.
bool EFTPSLINK_LIABILITYPREFLIGHT(SmallInt period);
// Writes the pass file fileName; noErr or the error of the write, in which
// case an earlier file of that name is left as it was.
OSErr EFTPSLINK_CREATEEFTPSRFU(const EFTPSPassRec& pass, const Str255& fileName, bool isState);
// Appends one escaped field to out, then CR when endOfLine, else TAB.
void EFTPSLINK_EFTPSRFUPUTLINE(const Str255& text, std::string& out, bool endOfLine);
// The escaping of a field: CR as "\r", TAB as "\t", bytes 32-126 kept,
// every other byte dropped, at most 255 characters.
void EFTPSLINK_EFTPSRFUCHECKLINEFORTEXT(Str255& text);
Str255 EFTPSLINK_GETFEDERALPAYMENTLABEL(SmallInt kind, LongInt typeWord);
Str255 EFTPSLINK_GETSTATEPAYMENTLABEL(SmallInt kind, LongInt typeWord);

namespace eftpslink {
// The form kind of a deposit: a state deposit is 3; a federal one is 3 (the
// 940 coupon) only when it has a non-zero line and every non-zero line is
// FUTA, else 4 (the 941 coupon).
SmallInt FormKind(const EFTPSPassRec& pass, bool isState);
// Sets GLOBALVARIABLES_THEDATEMODE's mode, quarter, month and day from a
// period code of the tab, with the year given.
void SetReportPeriod(SmallInt period, SmallInt year);
// The whole text of the pass file.
std::string PassFileText(const EFTPSPassRec& pass, bool isState);
}  // namespace eftpslink
