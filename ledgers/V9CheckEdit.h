// Choosing the check form (and, for liability checks, the check number and
// date) before a register entry or a liability check is printed. The forms
// offered are the items of the check-form menu (menu 79).
#pragma once

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

// Dialog 3507: the check form to print on. The chosen form's name; empty when
// the user cancels, or when there is no check form at all (the user is told
// so in alert 1045). reprint only changes the wording.
Str255 ReturnOptionalTempFile(bool reprint);

// Dialog 22051: the check form, the check number and the check date. On entry
// checkNumber is the number proposed. On confirmation checkNumber and
// checkDate take what was typed (checkDate: now when the text is no date) and
// the result is the chosen form's name, or "hiho" with recordOnly (the
// dialog then asks for no form: "Record Check Options"). Empty, with
// checkNumber and checkDate as they were, when the user cancels, and without
// recordOnly when there is no check form (alert 1045 says so). flag is not
// read.
Str255 V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(bool reprint, LongInt& checkNumber, LongWord& checkDate,
                                                      bool flag, bool recordOnly);

// The dialogs and their items.
enum : SmallInt {
    kCheckFormDialog = 3507,
    kCheckFormAndNumberDialog = 22051,
    kCheckFormChoiceMenu = 3507,  // the copy of menu 79 shown in item 4
};
enum : DialogItemIndex {
    kCheckFormOK = 1,
    kCheckFormCancel = 2,
    kCheckFormLabel = 3,
    kCheckFormPopup = 4,
    kCheckNumberText = 6,
    kCheckDateText = 8,
};
// The result of V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM when a record-only
// choice was confirmed.
inline constexpr const char* kRecordOnlyConfirmed = "hiho";
// The form dialog 22051 proposes when the menu has it.
inline constexpr const char* kLiabilityCheckForm = "Liability Check - Top";
