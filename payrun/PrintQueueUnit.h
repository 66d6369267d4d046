// Printing and recording checks: the options of a run.
//
// Before checks are printed or recorded the user confirms the run's settings
// in one dialog (670 to print, 672 to record): the date on the check, the
// pay-period ending date, the first check number, the check form, the check
// register, the form of direct-deposit advices, whether every check of the
// run is a direct deposit and, when recording from the queue, whether the
// recorded checks leave the queue.
#pragma once

#include "platform/MacTypes.h"

constexpr SmallInt kPrintOptionsDialog = 670;
constexpr SmallInt kRecordOptionsDialog = 672;
// The menus of the register pop-up and of the direct-deposit form pop-up,
// made while the dialog is open.
constexpr SmallInt kRegistersPopupMenu = 670;
constexpr SmallInt kDirectDepositFormPopupMenu = 671;

// The record options asked that recorded checks leave the queue.
extern bool PRINTQUEUEUNIT_REMOVEFROMQUEUE;

// Runs the options dialog. explicitCall: opened by its menu command (the note
// then says only that check numbers increment); otherwise the run goes on to
// print or record afterwards. record: the record dialog. fromQueue: the run
// works on the payroll queue (QUEUEUTILS_QNEWNUM and QUEUEUTILS_QNEWDATE are
// set too, and the record dialog offers to remove the recorded checks).
// showDirectDeposit: the direct-deposit form can be chosen.
//
// On OK, with every entry valid, stores: GLOBALVARIABLES_TODAYSDATE (date on
// check), GLOBALVARIABLES_TODAYSDATE2 and GLOBALVARIABLES_PAYPERIODENDING
// (period end), GLOBALVARIABLES_CHECKNUMBER (first check number; left as it
// was while every check is a direct deposit, the number then being hidden),
// the defaults' check form (then loaded) and register (the register menu's
// mark follows), GLOBALVARIABLES_G_DDCHECKFORM (and the company file's 'DDfm'
// 128 when the choice was changed), GLOBALVARIABLES_DIRECTDEPOSIT, and clears
// GLOBALVARIABLES_G_OVERRIDEDDSETTING. A date that is no calendar date, or a
// check number below 1, is told (alert 1045) and the dialog stays with the
// field selected; a posted date in another year than this one is asked about
// first. True on OK; false on Cancel (nothing changed) and when the print
// dialog has no check form to offer.
bool PRINTQUEUEUNIT_HANDLEPPOPTIONS(bool explicitCall, bool record, bool fromQueue, bool showDirectDeposit);
