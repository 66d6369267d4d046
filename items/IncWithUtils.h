// The older item routines: items ("types") defined, assigned and edited by
// their display position (IncWithRec::position) rather than their record
// index, on the same item and employee files as the Payroll Items tab. They
// write the method word with some bits of the one-word layout (bits 10-15
// the method, 16 per hour, 17/29 the limit kind, 18/19 and 30/31 the limit
// options, 20 the employer option).
#pragma once

#include <vector>

#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"

enum : SmallInt {
    kDifferentialDialog = 370,
    kEmployerTypeDialog = 1206,
    kOldUpperLimitDialog = 1214,
    kOldLowerLimitDialog = 1226,
    kFigureUpperDialog = 1235,
    kEmployerTypeLimitMenu = 8103,
    kEmployerTypeMethodMenu = 8200,
};

// The record index of the last record of the open item file whose display
// position is position; -1 when none. The file is left at its start.
SmallInt INCWITHUTILS_CONVERTLOCATION(SmallInt refNum, SmallInt position);
// True unless the loaded employee already has the deduction or contribution
// at that display position (incomes are always true); with showMessage the
// stop alert says so.
bool INCWITHUTILS_NOTADUPE(SmallInt position, bool isIncome, bool isEmployer, bool showMessage);
// The differential dialog (370) on the shift-differential bits 6, 7, 8 and 16
// of the one-word flags, the multiplier and the amount (3 decimals each,
// held as thousandths); true on OK.
bool INCWITHUTILS_RETURNDIFFERENTIAL(LongInt& flags, LongInt& multiplier, LongInt& amount);
// Gives the item at that display position to every employee of the list in
// use, to "Default Stationery" and to the loaded employee; with replace an
// existing setting is overwritten (the employee's claims and extra kept).
// False when the item cannot be found or read.
bool INCWITHUTILS_ASSIGNTOALL(SmallInt position, bool replace, bool isIncome, bool isEmployer);
// Whether the file picker shows a file of that type (the types allowed).
bool INCWITHUTILS_OSTYPEFILEFILTER(OSType fileType, const std::vector<OSType>& allowed);
// The picker's note (item 14) about the file assigned to the variable: none
// (empty name), or the file and its folder (folderName empty: not known).
Str255 INCWITHUTILS_OSTYPEHOOK(const Str255& fileName, const Str255& folderName);
// The lower-limit dialog (1226): the limit and bits 30 and 31; true on OK.
bool INCWITHUTILS_SETLOWERLIMIT(LongInt& methodWord, double& limit);
// The upper-limit calculator (1235): the wage base entered times the
// percentage / 100, in cents truncated toward zero; 0 when cancelled.
LongInt INCWITHUTILS_FIGUREUPPER(double percentage, const Str255& periodWord);
// The upper-limit dialog (1214): the limit and bits 18 and 19; true on OK.
bool INCWITHUTILS_SETUPPERLIMIT(LongInt& methodWord, double& limit, double rate);
// Removes the item at place position of the loaded employee's chain of the
// kind (incomes counted from the first built-in pay line); an income with a
// rate leaves a pay change. False (with a beep) when there is none.
bool INCWITHUTILS_DELETEATYPE(SmallInt position, bool isIncome, bool isEmployer, const Str255& title);
// Enables and checks the method menu's entries for the method word and labels
// the amount field.
void INCWITHUTILS_SETEMPLMENU(DialogPtr dialog, MenuRef methodMenu, LongInt methodWord);
void INCWITHUTILS_SETWITHMENU(DialogPtr dialog, MenuRef methodMenu, LongInt methodWord);
// The employer-type editor (1206): a new item (position -1), the item at a
// display position, or (forEmployee) the loaded employee's contribution at a
// place of its chain. True when it was stored.
bool INCWITHUTILS_EDITEMPLRTYPE(SmallInt& position, bool ignored, bool forEmployee, IncWithRec& item);
// Gives every employee of the list the newly chosen table (mode 5) or code
// file: the settings of (kind, index) naming another file take its name and
// folder and their method bits. False, with nothing written, for a name
// longer than a setting holds.
bool INCWITHUTILS_UPDATEALL(SmallInt kind, SmallInt index, SmallInt mode, const Str255& oldName,
                            const FSSpec& newFile);
// Adds the item at that display position to the loaded employee.
bool AssignType(SmallInt position, bool isIncome, bool isEmployer);

namespace incwithutils {
// The item of the kind at a display position and its index; false when none.
bool ItemAtPosition(SmallInt kind, SmallInt position, IncWithRec& item, SmallInt& index);
// The loaded employee's setting of an item as these routines build it.
OtherRecord SettingOf(SmallInt kind, SmallInt index, const IncWithRec& item);
}  // namespace incwithutils
