// Job costing: the job report pop-up menu that the main program installs, and
// the income overrides with the job settings that they give the loaded
// employee's incomes.
//
// An income override ('IcOR', IncomeOverrideRec) belongs to one income source:
// the job the income is charged to by default, the state whose withholding
// goes with the income, and the rates of the income's two shift
// differentials. The item's own copy lies in the resource fork of the income
// item file; each employee who has the income keeps a copy of his own in the
// resource fork of his employee file (its id in OtherRecord::overrideID, 0
// none), and that copy is the one a paycheck uses.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/Menus.h"

// The job report pop-up (menu 9413), a hierarchical menu; nil until start-up loads it.
extern MenuRef JOBCOSTING_JOBREPORTPOPUP;
constexpr SmallInt kJobReportPopupMenu = 9413;

// ---------------------------------------------------------------------------
// Income overrides.

#pragma pack(push, 2)
// 'IcOR' id 128 and up (handle type "IncomeOverrideHndl", 54 bytes).
struct IncomeOverrideRec {
    LongInt diff1Percent;   // 0: differential 1, custom: percent of the income's rate (150 = 150 %)
    LongInt diff1Amount;    // 4: differential 1, custom: whole currency units added to the rate
    LongInt diff2Percent;   // 8: differential 2: as diff1Percent
    LongInt diff2Amount;    // 12: differential 2: as diff1Amount
    LongInt overrideFlags;  // 16: choice bits (kOverride… below)
    LongInt jobId;          // 20: the income's default job, 0 none
    PStr<5> workState;      // 24: empty, or a state abbreviation in its first two characters
    LongInt reserved1;      // 30: 0
    LongInt reserved[5];    // 34: 0
};
#pragma pack(pop)
static_assert(sizeof(IncomeOverrideRec) == 54, "IncomeOverrideRec is stored as 54 bytes");
static_assert(offsetof(IncomeOverrideRec, diff1Amount) == 4 && offsetof(IncomeOverrideRec, diff2Percent) == 8 &&
              offsetof(IncomeOverrideRec, diff2Amount) == 12 && offsetof(IncomeOverrideRec, overrideFlags) == 16 &&
              offsetof(IncomeOverrideRec, jobId) == 20 && offsetof(IncomeOverrideRec, workState) == 24 &&
              offsetof(IncomeOverrideRec, reserved1) == 30 && offsetof(IncomeOverrideRec, reserved) == 34);

// Bit numbers of IncomeOverrideRec::overrideFlags (bit 0 the least significant).
// Differential 2 uses the same layout shifted up by kOverrideDiff2Shift.
enum : SmallInt {
    kOverrideDiffOff = 0,         // the differential is off
    kOverrideTimesOneHalf = 1,    // rate × 1.5
    kOverrideTimesTwo = 2,        // rate × 2.0
    kOverrideTimesTwoHalf = 3,    // rate × 2.5
    kOverrideTimesThree = 4,      // rate × 3.0
    kOverrideCustom = 5,          // custom, chosen by the four bits below
    kOverridePercent = 10,        // rate × percent / 100
    kOverridePercentPlus = 11,    // rate × percent / 100 + amount
    kOverrideRate = 12,           // the rate itself
    kOverrideRatePlus = 13,       // rate + amount
    kOverrideDiff2Shift = 15,
};

// The flags of a record that is not stored: both differentials off, custom
// choice the rate itself (bits 0, 12, 15 and 27).
constexpr LongInt kDefaultOverrideFlags = 0x08009001;
// The smallest id of a stored override.
constexpr SmallInt kFirstIncomeOverrideID = 128;

// The record an override reads as when none is stored.
IncomeOverrideRec JOBCOSTING_DEFAULTINCOMEOVERRIDE();

// The override with that id: from the resource fork of "Income Sources" (the
// payroll-item folder) when fromItemFile is true; else from the named
// employee's file in the folder of the employee files (GLOBALVARIABLES_MAINVREFNUM,
// or the employee folder of the folder table before any employee was loaded),
// or, for an empty name, from the file of the loaded employee (the DefaultBlock
// file-table entry). Id 0, a missing or damaged resource, or a file whose
// resource fork cannot be opened give the default record; no other file's
// resources are ever looked at.
IncomeOverrideRec JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt id, bool fromItemFile, const Str255& employee);

// Writes rec as 'IcOR' id to the income item file (the DefaultBlock's income
// item entry, payroll-item folder) when toItemFile is true, else to the loaded
// employee's file (the DefaultBlock's employee entry). An id of 0 is first
// replaced by a new id of 128 or more that the file does not use yet, returned
// through id. When the file's resource fork cannot be opened or the write
// fails, nothing is written, id is left as it was, and the failure goes to the
// diagnostic log.
void JOBCOSTING_UPDATEINCOMEOVERRIDE(SmallInt& id, bool toItemFile, const IncomeOverrideRec& rec);

// Sets the working fields of every income of the loaded employee that has an
// override (GLOBALVARIABLES_FIRSTINCOME, overrideID not 0) from the employee's
// copy: linkedItem (the state-tax deduction whose title begins with the work
// state), jobId, diff1On / diff2On and, for a differential that is on,
// diff1Rate / diff2Rate in cents per hour.
void JOBCOSTING_CONFIGUREJOBSETTINGS(const Str255& employee);
