// The options of a posting of liability checks (dialog 3506): the check
// register, the date of the checks, the cash account number and name (kept
// in the target's link-list file), and whether checks already posted go again.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

// Asks for the options of a posting of liability checks to Brovik (brovik)
// or QuickBooks. The target's link-list file ("BrovikLinks" or "QBLinks" in
// the item-files folder) must exist: when it does not, the person is offered
// the designation dialog, and false is returned when it still does not. The
// dialog starts with the cash account number and name kept in the file
// ('Acct' 998 and 999) and date (today when 0). True on OK, with the chosen
// register, the date, the account (both parts or neither; written back to
// the file) and allowDuplicates; false on Cancel or when the company has no
// check register.
bool QUICKBOOKSLINK_GETLIABPOSTOPTIONS(bool brovik, bool& allowDuplicates, Str255& accountName, Str255& registerName,
                                       Str255& accountNumber, LongWord& date);

namespace links::liabposting {

constexpr SmallInt kDialogID = 3506;
enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kRegisterPopup = 4,
    kDateField = 6,
    kNumberField = 8,
    kNameField = 10,
    kAllowPosted = 11,
};
constexpr ResType kAccountResource = FourCC("Acct");
constexpr ResID kAccountNumberID = 998;
constexpr ResID kAccountNameID = 999;
// The first item of the registers menu that names a register.
constexpr SmallInt kFirstRegisterItem = 7;

}  // namespace links::liabposting
