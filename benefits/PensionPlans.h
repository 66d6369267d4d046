// Pension plans and the pension registers.
//
// A company has seven pension plans, each with a title and a pair of payroll
// items: a deduction that carries the employee's contribution and an
// employer-paid item that carries the employer's. Plans are numbered 1 to 7
// by their place; each also carries a plan id (its number when it was made),
// by which register rows belong to it.
//
// Where they live:
// - the company's plans: resources 'PPln' 128 to 134 (plan n is 127 + n,
//   PensionPlanRec, "PensionPlanHndl") of the company file
//   (DefaultBlock::fileNames[kFileCompany], in GLOBALVARIABLES_ALTVREFS[0]);
// - an employee's own copy of the seven plans with a running balance each:
//   'PPln' 128 to 134 (EmpPensionPlanRec, "EmpPensionPlanHndl") of the
//   employee's file (GLOBALVARIABLES_ALTVREFS[1]); the current employee is
//   the one named by DefaultBlock::fileNames[kFileEmployee]. An employee has
//   pensions configured when his file has 'PPln' 128;
// - the employee's pension register: the data fork of the file named by the
//   employee's file name followed by ".PRG" beside his file (type 'PPln',
//   creator 'DivA'), a plain run of 58-byte PensionRegisterRec rows
//   ("PensionRegisterRec"), the rows of all seven plans mixed in the order
//   written.
// Every posted paycheck that carries a plan's items appends "Employee
// Contribution" and "Employer Contribution" rows to the register and raises
// the plan's balance.
//
// A file whose resources cannot be opened gives the defaults and receives
// nothing; no other file ever receives the 'PPln' resources. Every write of
// a file is made beside it and put in place only when complete; a routine
// that changes two files undoes the first when the second fails.
//
// Money is cents, dates seconds since 1904.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

constexpr ResType kPensionPlanResType = FourCC("PPln");
constexpr ResID kFirstPensionPlanID = 128;  // plan n is 127 + n
constexpr SmallInt kPensionPlanCount = 7;
// The item of a plan that has none.
constexpr SmallInt kNoPensionItem = -2;
// The pension register file: its suffix and file type (creator 'DivA').
inline constexpr const char* kPensionRegisterSuffix = ".PRG";
constexpr OSType kPensionRegisterFileType = FourCC("PPln");
// The titles of plans never named (string list 9400, entry n for plan n).
constexpr SmallInt kPensionTitlesList = 9400;
// The question at the first posting of an employee with plans but no
// register. Buttons: 1 start from zero, 2 from the pay history, 3 none.
constexpr SmallInt kNoPensionRegisterAlert = 9453;
enum : SmallInt { kRegisterFromZeroButton = 1, kRegisterFromPayHistoryButton = 2 };

// The texts of the rows the program writes.
inline constexpr const char* kOpeningBalanceText = "Opening Balance";
inline constexpr const char* kEmployeeContributionText = "Employee Contribution";
inline constexpr const char* kEmployerContributionText = "Employer Contribution";

// Bits of PensionRegisterRec::flags (bit 0 the least significant).
enum : SmallInt {
    prAddsToBalance = 1,         // the row adds its amount to the balance (else subtracts it)
    prDecreaseByHand = 2,        // a decrease entered by hand
    prNoPaperCheck = 10,         // direct deposit, opening balance, a row by hand without a check number
    prOpeningOrByHand = 15,      // an opening balance or a row entered by hand
    prEmployeeContribution = 16,
    prEmployerContribution = 17,
};

#pragma pack(push, 2)
// One company plan (46 bytes, "PensionPlanHndl").
struct PensionPlanRec {
    PStr<32> title;         // 0
    uint8_t pad33;
    LongInt planId;         // 34
    SmallInt employeeItem;  // 38: index of the deduction of the employee's contribution; kNoPensionItem none
    SmallInt employerItem;  // 40: index of the employer-paid item; kNoPensionItem none
    uint32_t next;          // 42: the stored link placeholder; means nothing, stored as 0
};

// One plan of an employee (16 bytes, "EmpPensionPlanHndl").
struct EmpPensionPlanRec {
    LongInt planId;         // 0
    SmallInt employeeItem;  // 4
    SmallInt employerItem;  // 6
    LongInt balance;        // 8: the plan's running balance, cents
    uint32_t next;          // 12: the stored link placeholder; means nothing, stored as 0
};

// One row of a pension register (58 bytes, "PensionRegisterRec").
struct PensionRegisterRec {
    PStr<32> description;  // 0: kOpeningBalanceText, a contribution text or a text typed by the user
    uint8_t pad33;
    LongInt amount;        // 34: cents
    LongWord date;         // 38
    LongInt checkNumber;   // 42: the paycheck's number; 0 for a direct deposit and for opening balances
    LongInt flags;         // 46: pr… bits
    LongInt balance;       // 50: the plan's balance after this row
    LongInt planId;        // 54: the plan the row belongs to
};
#pragma pack(pop)
static_assert(sizeof(PensionPlanRec) == 46, "PensionPlanRec is stored as 46 bytes");
static_assert(offsetof(PensionPlanRec, planId) == 34 && offsetof(PensionPlanRec, employeeItem) == 38 &&
              offsetof(PensionPlanRec, employerItem) == 40 && offsetof(PensionPlanRec, next) == 42);
static_assert(sizeof(EmpPensionPlanRec) == 16, "EmpPensionPlanRec is stored as 16 bytes");
static_assert(offsetof(EmpPensionPlanRec, employeeItem) == 4 && offsetof(EmpPensionPlanRec, employerItem) == 6 &&
              offsetof(EmpPensionPlanRec, balance) == 8 && offsetof(EmpPensionPlanRec, next) == 12);
static_assert(sizeof(PensionRegisterRec) == 58, "PensionRegisterRec is stored as 58 bytes");
static_assert(offsetof(PensionRegisterRec, amount) == 34 && offsetof(PensionRegisterRec, date) == 38 &&
              offsetof(PensionRegisterRec, checkNumber) == 42 && offsetof(PensionRegisterRec, flags) == 46 &&
              offsetof(PensionRegisterRec, balance) == 50 && offsetof(PensionRegisterRec, planId) == 54);

// The plans in memory: chains of handles, the stored record first (so the
// type name's conversion of the handle converts it), then the link.
struct PensionPlanNode;
using PensionPlanHndl = PensionPlanNode**;
struct PensionPlanNode {
    PensionPlanRec rec;
    PensionPlanHndl next;
};
struct EmpPensionPlanNode;
using EmpPensionPlanHndl = EmpPensionPlanNode**;
struct EmpPensionPlanNode {
    EmpPensionPlanRec rec;
    EmpPensionPlanHndl next;
};

// The company's plans, plan 1 first; nil when not held.
extern PensionPlanHndl PENSIONPLANS_FIRSTPLAN;
// The current employee's plans, plan 1 first; nil when not held.
extern EmpPensionPlanHndl PENSIONPLANS_FIRSTEMPLOYEEPLANHNDL;
// The last computed balance of each plan number (entries 1 to 7; entry 0 is not used).
extern LongInt PENSIONPLANS_BALANCES[kPensionPlanCount + 1];

// ---- The plans ----------------------------------------------------------------------

// Holds the seven company plans (a missing plan n: title n of string list
// 9400, id n, no items). noErr, or the error opening the company file (the
// defaults are held then).
OSErr PENSIONPLANS_LOADDEFAULTPLANS();
// Writes the held company plans to the company file (missing resources are
// added) and lets them go. noErr, or the error; the file is then as it was.
OSErr PENSIONPLANS_SAVEDEFAULTPLANS();
void PENSIONPLANS_DUMPDEFAULTPLANS();
// Company plan number n (from 1); nil when none is held.
PensionPlanHndl PENSIONPLANS_RETURNDEFAULTPLAN(SmallInt n);

// Holds the current employee's seven plans (a missing plan n: company plan
// n's id and items, balance 0). companyPlansHeld: take the company plans
// held in memory, else read them from the company file. noErr, or the error
// opening the employee's file (the defaults are held then).
OSErr PENSIONPLANS_LOADEMPLOYEEPLANS(bool companyPlansHeld);
// Writes the held employee plans to his file; lets them go when dispose is
// true. noErr, or the error; the file is then as it was.
OSErr PENSIONPLANS_SAVEEMPLOYEEPLANS(bool dispose);
void PENSIONPLANS_DUMPEMPLOYEEPLANS();
// The current employee's file has 'PPln' 128.
bool PENSIONPLANS_CHECKTOSEEIFPENSIONCONFIGURED();
// A plan of the employee uses the item: kind 2 a deduction as the employee's
// contribution, kind 3 an employer-paid item; never an income (kind 1).
bool PENSIONPLANS_ASSIGNEDWITHINPENSION(const Str255& employeeFile, SmallInt kind, SmallInt index);
// The planId of the current employee's held plan number n; 0 when none.
LongInt PENSIONPLANS_RETURNPENSIONTOSEEK(SmallInt n);
// The contributions of the employee's plan n found in his pay history (every
// row, whatever its date).
LongInt PENSIONPLANS_GETYTDPENSIONVALUES(SmallInt n);

// ---- The registers ------------------------------------------------------------------

// Writes the register fileName (beside the employee's file) anew: one
// "Opening Balance" row per plan, of PENSIONPLANS_BALANCES[n] when
// useSavedBalances, else 0 when fromZero, else the plan's contributions in the
// pay history; the plans' balances become those amounts and are saved.
// ownPlans: the employee's plans are loaded here and let go at the end (they
// are loaded too when none are held). The old register stands until the new
// one is complete. noErr, or the error.
OSErr PENSIONPLANS_BUILDPENSIONREGISTERS(bool fromZero, bool ownPlans, bool useSavedBalances, const Str255& fileName);
// The current employee has a register: true when it exists, or when he has
// plans (alert 9453 then asks how to start it, or whether to make none).
bool PENSIONPLANS_CHECKPENSIONREGISTERS(bool ownPlans);
// Posts the check in memory (GLOBALVARIABLES_FIRSTYTD): for plan 1 to 7 in
// turn, each of its contribution lines in check order appends a row, dated
// the posting date (GLOBALVARIABLES_TODAYSDATE2 with GLOBALVARIABLES_USEPP,
// else GLOBALVARIABLES_TODAYSDATE), numbered GLOBALVARIABLES_CHECKNUMBER (0
// for a direct deposit), and raises the plan's balance; the plans are saved.
// An employee whose register was not made gets no rows, but his balances
// are raised. noErr, or the error; the register and the plans are then as
// they were.
OSErr PENSIONPLANS_CHECKPENSIONPLANS();
// Recomputes the balance column of plan n's rows, stores the result in
// PENSIONPLANS_BALANCES[n] and in the held plans of that id.
OSErr PENSIONPLANS_REBALANCEPENSIONREGISTERS(SmallInt n);
// Rebalances every held plan of the current employee.
OSErr PENSIONPLANS_RESETALLPENSIONREGISTERS();
// Starts new registers from the current balances: the current employee's
// (false) from PENSIONPLANS_BALANCES and the plans held, or (true) those of
// every employee named by the list's rows after the first, each from his own
// plans' balances.
OSErr PENSIONPLANS_CLEARPENSIONREGISTERS(bool allEmployees, ListHandle names);

namespace pensionplans {
// The name of an employee's register: his file name followed by ".PRG".
Str255 RegisterName(const Str255& employeeFile);
// The whole rows of a register (a trailing part of a row is left out);
// err: noErr, or the error opening or reading it.
std::vector<PensionRegisterRec> ReadRegister(const Str255& fileName, LongInt folder, OSErr& err);
}  // namespace pensionplans

// ---- The register window ------------------------------------------------------------------

// The window (dialog 9407) and its selected visible line (0 none).
extern DialogPtr PENSIONPLANS_PENSIONREGISTERDLOG;
extern SmallInt PENSIONPLANS_PENSIONREGLINESELECTED;
// Runs the register window for the current employee, one plan at a time.
void PENSIONPLANS_VIEWPENSIONREGISTER();
// Holds the rows of plan n with their file positions; lets them go.
void PENSIONPLANS_VIEWPENSIONREGISTER_DOWNLOADPENSIONS(SmallInt n);
void PENSIONPLANS_VIEWPENSIONREGISTER_DUMPPENSIONS();
// Draws the visible rows; the scroll bar's action.
void PENSIONPLANS_UPDATEPENSIONREGISTER(ControlHandle scroll);
void PENSIONPLANS_PRESCROLL2(ControlHandle scroll, SmallInt part);
// Adds (increase or decrease, row 0) or edits (row from 1) a row of plan n
// (dialog 9408); the plan is rebalanced and the plans saved. True after OK.
bool PENSIONPLANS_EDITPENSIONITEM(SmallInt row, SmallInt n, bool increase, bool decrease);
void PENSIONPLANS_SETUPEPITEXTS(DialogPtr dialog);
// Deletes held row `row` (from 1) and rebalances plan n.
void PENSIONPLANS_DELETEPENSIONITEM(SmallInt row, SmallInt n);

// ---- The plan administration ------------------------------------------------------------

// The administration window (dialog 9404).
void PENSIONPLANS_OPENPENSIONPLANADMIN();
void PENSIONPLANS_OPENPENSIONPLANADMIN_FILLPENSIONPLANWINDOW();
void PENSIONPLANS_OPENPENSIONPLANADMIN_DUMPPENSIONPLANWINDOW(SmallInt row);
// The plan titles (dialog 9405); true after OK.
bool PENSIONPLANS_EDITPLANTITLES();
void PENSIONPLANS_SETUPWRTEXTS(DialogPtr dialog);
// Gives every employee of the list (rows after the first) the company plans'
// items, and says how many were updated.
void PENSIONPLANS_UPDATEALLPLANS(ListHandle names);
