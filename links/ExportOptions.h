// The option dialogs of the send/post set-up: the Zarb options (dialog 352),
// the IIF options (dialog 354) and the QIF options (dialog 351). Each edits
// the export globals in memory only and returns true when ended with OK;
// Cancel changes nothing. The set-up marks its format unsaved after an OK.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

constexpr SmallInt kQIFOptionsDialogID = 351;
constexpr SmallInt kZarbOptionsDialogID = 352;
constexpr SmallInt kIIFOptionsDialogID = 354;

// Items of the Zarb options (dialog 352).
enum : SmallInt {
    zoOK = 1,
    zoCancel = 2,
    zoNameInMemo = 4,  // check box: bit 0 of the settings' option word
    zoIncomeCredit = 11,
    zoIncomeDebit = 12,
    zoDeductionCredit = 13,
    zoDeductionDebit = 14,
    zoEmployerCredit = 15,
    zoEmployerDebit = 16,
    zoBankAccount = 18,
    zoFrame = 19,  // hidden; its rectangle is framed
};

// Items of the IIF options (dialog 354).
enum : SmallInt {
    ioOK = 1,
    ioCancel = 2,
    ioSSNInMemo = 4,    // bit 13
    ioMemoText = 5,     // bit 14
    ioMemo = 6,
    ioSplitMemo = 7,    // bit 15
    ioSplitMemoText = 8,
    ioAccountName = 10,
    ioNegativeDeductions = 11,  // bit 17
};

// Items of the QIF options (dialog 351).
enum : SmallInt {
    qoOK = 1,
    qoCancel = 2,
    qoBit10 = 4,
    qoBit11 = 5,
    qoBit13 = 6,
    qoBit14 = 7,
    qoBit15 = 8,
    qoBit16 = 9,
    qoMemo = 10,
    qoSplitMemo = 11,
    qoQuickLink = 12,  // its rectangle is framed
    qoBit12 = 13,
    qoBit17 = 14,
};

// The Zarb options: the accounts of unlinked lines, the bank account and the
// memo check box of EXPORTUPDATEUTILS_THEZARBBLOCK (texts cut to 32
// characters; bits 1 to 31 of its option word are kept).
bool EXPORTUPDATE_ZARBOPTIONS();
// The IIF options: the two memo texts, the bank account name
// (NEWPREFS_QBACCOUNTNAME, cut to 32) and bits 13, 14, 15 and 17 of
// EXPORTUPDATEUTILS_THEQIFFLAGS. linkKind is not used.
bool EXPORTUPDATE_IFFOPTIONS(SmallInt linkKind);
// The QIF options: the two memo texts, the "Quick-link" automatic export
// (NEWPREFS_QUICKLINK) and bits 10 to 17 of EXPORTUPDATEUTILS_THEQIFFLAGS.
// For the check-writer kinds 3 and 4 items 4, 8, 9 and 11 are hidden; their
// values are kept.
bool EXPORTUPDATE_QIFOPTIONS(SmallInt linkKind);

namespace links::options {
// Draws a dialog of the set-up family: the program's background pattern
// (when colour is in use) with white fields, the dialog's items and the
// default button's outline.
void DrawDialogInStyle(DialogPtr dialog);
}  // namespace links::options
