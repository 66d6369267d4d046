// Choosing the check form (and, for liability checks, the check number and
// date) before a register entry or a liability check is printed. The forms
// offered are the items of the check-form menu (menu 79).
#pragma once

#include "ledgers/NewUtilsRegisters.h"
#include "platform/Controls.h"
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

// ---- The register entry editor (dialog 404) ------------------------------------------
//
// Adds an entry to the current check register or changes one: its kind,
// date, number, payee, amount, address, memo, up to ten allocations of the
// amount to payroll items, the tax-deposit period it pays and its cleared
// mark. The check register window passes rows of its scratch copy
// ("OrScrTmp RegMn"); the Liabilities tab makes deposits and withdrawals.

// One allocation row of the editor. Codes as in a register entry's items:
// 0 none, n > 0 deduction n, -n employer contribution n, kRegEntryAdvEICCode the
// "Adv. EIC" item ("Pen." and "Int." rows are kept as they are). Type: 0 no
// item, the code itself for the special items, -1 an employer contribution,
// the deduction's tax type (V9CHECKEDIT_RETRIEVETYPE) for a deduction.
struct V9CEBreakOutRec {
    SmallInt code;
    SmallInt type;
    LongInt amount;
};
extern V9CEBreakOutRec V9CHECKEDIT_THEBREAKOUTS[10];
// The item number of the "(-" separator after the deductions in menu 165.
extern SmallInt V9CHECKEDIT_LASTDEDUCTION;
// Whether the editor runs for a check being written (always false here).
extern bool V9CHECKEDIT_WRITINGCHECKS;

// Runs the editor: n = -1 a new entry, else row n (from 0) of the scratch
// copy. deposit / withdrawal (with n = -1): the Liabilities tab's mode, in
// which each save makes a new entry and the dialog stays open until "Done".
// True when the dialog was left by saving.
bool V9CHECKEDIT_EDITENTRY(SmallInt n, bool deposit, bool withdrawal);
// Reads row n of the scratch copy into entry and into the open dialog.
void V9CHECKEDIT_RETRIEVEECBLOCK(SmallInt n, V9Register& entry);
// Writes the open dialog into the current register (n = -1 a new entry, else
// over row n's source entry) in date order and rebalances it. noErr, or the
// failure; paramErr, with nothing written, when the dialog holds a date, a
// number or a period year that cannot be read.
OSErr V9CHECKEDIT_COLLECTECBLOCK(SmallInt n);
// Shows the three visible allocation rows / reads their typed amounts back.
void V9CHECKEDIT_UPLOADBREAKOUTS();
void V9CHECKEDIT_DOWNLOADBREAKOUTS();
// Sets row popup `item` (15-17) to the menu-165 item of row `row` (1-10).
void V9CHECKEDIT_SETUPECMENU(SmallInt row, SmallInt item);
// Fills menu 165 after its own four items with the deductions and the
// employer contributions; sets V9CHECKEDIT_LASTDEDUCTION.
void V9CHECKEDIT_BUILDSECONDMENU(MenuRef menu);
// The tax type of the deduction shown as menu-165 item n (deduction n - 5):
// the highest set bit among bits 0-16 of its type word plus one; -1 when none
// is set, n - 6 is negative or the record cannot be read.
SmallInt V9CHECKEDIT_RETRIEVETYPE(SmallInt n);
// The name shown for an item type ("Federal", ..., "Emplr." for the others).
Str255 V9CHECKEDIT_RETURNSTRFROMTYPEV9CE(SmallInt type);
// Redraws the open editor.
void V9CHECKEDIT_UPDATEEDITCHECKVIEW();
// The allocation scroll bar's action while an arrow or page area is held.
void V9CHECKEDIT_EDITCHECKSCROLLTEXT(ControlRef control, ControlPartCode part);

enum : SmallInt {
    kRegisterEntryDialog = 404,
    kRegisterEntryFields = 400,     // text-field descriptions
    kRegisterEntryKindMenu = 164,
    kRegisterEntryItemMenu = 165,
    kRegisterEntryPaymentKindMenu = 406,
    kRegisterEntryPeriodMenu = 407,
};
enum : DialogItemIndex {
    kRegEntrySave = 1,
    kRegEntryCancel = 2,
    kRegEntryReprint = 3,
    kRegEntryFrameBox = 4,
    kRegEntryKindPopup = 6,
    kRegEntryBreakoutBox = 13,
    kRegEntryScrollBox = 14,
    kRegEntryRowPopup1 = 15,  // 15-17
    kRegEntryCleared = 18,
    kRegEntryPeriodLabel = 21,
    kRegEntryPaysPeriod = 22,
    kRegEntryPaymentKindPopup = 23,
    kRegEntryPeriodPopup = 25,
};
// Special item codes of allocations.
enum : SmallInt {
    kRegEntryPenCode = -32766,
    kRegEntryAdvEICCode = -32765,
    kRegEntryIntCode = 32766,
};
