// The flexible-spending plan: each participant has a medical account (slot
// 1) and a dependent-care account (slot 2), funded by payroll deductions and
// drawn down by reimbursements, paid on a paycheck or by a separate claim
// check or transfer. Claims handed in and not yet paid stay pending.
//
// Where it lives:
// - an employee's settings: 'Flex' 128 (FlexConfigRec, 162 bytes,
//   "FlexConfigHndl") of the employee's file (GLOBALVARIABLES_ALTVREFS[1]);
//   a resource of any other size is not usable and counts as "not set up",
//   but is kept as it is;
// - his pending claims: 'PdFx' 1 to n (PendingFlexRec, "PendingFlexHndl"),
//   ids without gaps in the order entered;
// - "Flex Register" in the registers folder (GLOBALVARIABLES_ALTVREFS[2]):
//   its data fork a run of FlexPlanRegister entries (opening entries at the
//   front, the others in date order), its resource fork a link record
//   'ELnx' per participant (id = his link id) and the company's default item
//   choices ('Flex' 128, only the item arrays count);
// - the plan options: 'FlxP' 128 (FlexOptRec) of the company file;
// - while the register window is open, two scratch views of one employee's
//   accounts ("MedFlex99∂" and "CCFlex99∂" in the registers folder), runs of
//   VantrellRegister rows.
//
// Every employee name that becomes a file name passes through
// DISKUTILS_EMPLOYEEFILESPEC. Money is cents, dates seconds since 1904.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Lists.h"
#include "platform/MacTypes.h"

constexpr ResType kFlexSettingsType = FourCC("Flex");
constexpr ResType kPendingClaimType = FourCC("PdFx");
constexpr ResType kFlexLinkType = FourCC("ELnx");
constexpr ResType kFlexOptionsType = FourCC("FlxP");
constexpr ResID kFlexResID = 128;
constexpr SmallInt kFlexSlots = 20;
constexpr SmallInt kFlexNoItem = -2;
constexpr SmallInt kFlexMedical = 1;
constexpr SmallInt kFlexDependentCare = 2;
// The number of a direct-deposit paycheck or transfer.
constexpr SmallInt kFlexDirectNumber = -111;
inline constexpr const char* kFlexRegisterName = "Flex Register";
constexpr OSType kFlexRegisterFileType = FourCC("Flex");
// The scratch views ("∂" is MacRoman 0xB6).
inline constexpr const char* kMedicalViewName = "MedFlex99∂";
inline constexpr const char* kDependentCareViewName = "CCFlex99∂";
constexpr OSType kFlexViewFileType = FourCC("temp");

// Bits of FlexPlanRegister::entryFlags.
enum : SmallInt { feDeposit = 0, feClaimPaid = 1, fePartlyPaid = 10, feOpening = 20 };
// Bits of PendingFlexRec::claimFlags.
enum : SmallInt { pcMedical = 0, pcDependentCare = 1, pcPartlyPaid = 30 };

#pragma pack(push, 2)
// An employee's flex settings (162 bytes, "FlexConfigHndl").
struct FlexConfigRec {
    SmallInt contributionItem[kFlexSlots];   // 0: deduction paid into the slot; kFlexNoItem none
    SmallInt reimbursementItem[kFlexSlots];  // 40: income that pays the slot's reimbursements
    LongInt balance[kFlexSlots];             // 80: cents
    SmallInt linkId;                         // 160: the employee's number in "Flex Register"
};

// A pending claim (46 bytes, "PendingFlexHndl").
struct PendingFlexRec {
    LongWord claimDate;    // 0
    LongInt claimFlags;    // 4: pc… bits
    LongInt claimAmount;   // 8: still owed, cents
    PStr<32> claimText;    // 12
    uint8_t pad45;
};

// One entry of "Flex Register" (58 bytes, "FlexPlanRegister").
struct FlexPlanRegister {
    SmallInt checkNumber;  // 0: -111 direct deposit or transfer, 0 opening entry
    SmallInt linkId;       // 2
    LongWord entryDate;    // 4: 0 for an opening entry
    LongInt amount;        // 8: cents; direction by feDeposit
    LongInt account;       // 12: slot 1 to 20
    LongInt entryFlags;    // 16: fe… bits
    LongInt balance;       // 20: running balance as last computed
    PStr<32> description;  // 24
    uint8_t pad57;
};

// A participant's link record (130 bytes, 'ELnx', "FlexLinkHndl").
struct FlexLinkRec {
    PStr<50> fileName;              // 0
    uint8_t pad51;
    PStr<50> employeeName;          // 52
    uint8_t pad103;
    PStr<20> socialSecurityNumber;  // 104
    uint8_t pad125;
    LongInt reserved;               // 126
};

// The plan options (70 bytes, 'FlxP' 128 of the company file, "FlexOptHndl").
struct FlexOptRec {
    PStr<64> contactText;  // 0
    uint8_t pad65;
    LongWord planYearEnd;  // 66
};

// One row of a scratch view (66 bytes, "VantrellRegister").
struct VantrellRegister {
    LongInt checkNumber;   // 0
    LongWord entryDate;    // 4
    LongInt amount;        // 8
    LongInt entryFlags;    // 12
    LongInt balance;       // 16: running balance within the view
    LongInt sourceOffset;  // 20: offset of the row's entry in "Flex Register"
    PStr<40> description;  // 24
    uint8_t pad65;
};
#pragma pack(pop)
static_assert(sizeof(FlexConfigRec) == 162 && offsetof(FlexConfigRec, balance) == 80 &&
              offsetof(FlexConfigRec, linkId) == 160);
static_assert(sizeof(PendingFlexRec) == 46 && offsetof(PendingFlexRec, claimText) == 12);
static_assert(sizeof(FlexPlanRegister) == 58 && offsetof(FlexPlanRegister, description) == 24);
static_assert(sizeof(FlexLinkRec) == 130 && offsetof(FlexLinkRec, employeeName) == 52 &&
              offsetof(FlexLinkRec, socialSecurityNumber) == 104 && offsetof(FlexLinkRec, reserved) == 126);
static_assert(sizeof(FlexOptRec) == 70 && offsetof(FlexOptRec, planYearEnd) == 66);
static_assert(sizeof(VantrellRegister) == 66 && offsetof(VantrellRegister, description) == 24);

using FlexConfigHndl = FlexConfigRec**;

// The employee file of the open register window.
extern PStr<32> FLEXPLAN_CCEFNAME;

// ---- The register and its views -------------------------------------------------------

// Inserts the entry into the open data fork of "Flex Register" after every
// entry not later than it (opening entries are never passed); its offset.
LongInt FLEXPLAN_INSERTFLEXBLOCK(SmallInt refNum, const FlexPlanRegister& entry);
// "Flex Register" holds an opening entry of the link id.
bool FLEXPLAN_CHECKFOROPENING(SmallInt linkId);
// Puts the two opening entries (medical, then dependent care in front of it)
// at the front of "Flex Register".
void FLEXPLAN_PUTINOPENING(SmallInt linkId);
// Writes (or replaces) the employee's link record 'ELnx' linkId.
OSErr FLEXPLAN_ADDFLEXLINK(const Str255& fileName, SmallInt linkId);
// Builds both views of the link id's accounts for the employee file
// FLEXPLAN_CCEFNAME, recomputes every running balance of his entries and
// stores the totals of slots 1 and 2 in his settings.
OSErr FLEXPLAN_OPENFLEXREGISTER_BUILDFLEXREGS(SmallInt linkId);
// Recomputes the running balances of a view and stores its total in the
// settings of FLEXPLAN_CCEFNAME (slot 1 for the medical view, 2 otherwise).
OSErr FLEXPLAN_REBALANCEFLEX(const Str255& viewName);
// Inserts a view row (not one of amount 0) into the open view in date order.
void FLEXPLAN_INSERTLIABBLOCK(SmallInt refNum, const VantrellRegister& row);

// ---- The paycheck ------------------------------------------------------------------------

// Puts the employee's payable pending claims into his reimbursement income
// items (this check's values), as far as each account allows.
void FLEXPLAN_LOADUPPENDING(const Str255& fileName);
// Posts the check in memory: the contributions and reimbursements of the
// current employee (GLOBALVARIABLES_G_CURRENTFILENAME) go into "Flex
// Register", the reimbursements pay his pending claims, the balances are
// stored. noErr, or the error of a file (the caller puts the files back).
OSErr FLEXPLAN_CHECKTHEFLEX();
// Matches a reimbursement against the current employee's pending claims of
// the account; amount comes back as the part not matched. True when all of
// it was matched.
bool FLEXPLAN_UPDATEFLEXREG(SmallInt refNum, SmallInt account, SmallInt linkId, LongInt& amount, LongInt& oldBalance);

// ---- Claim payment ------------------------------------------------------------------------

// The sum of the employee's pending claims of the account (claims of 0 or
// less count for nothing).
LongInt FLEXPLAN_RETRIEVEPENDING(const Str255& fileName, SmallInt account);
// Records a payment: the account's balance, a claim-payment entry in "Flex
// Register", the pending claims. paramErr (nothing recorded) when the
// employee has no usable flex settings.
OSErr FLEXPLAN_MAKETHEENTRY(const Str255& fileName, const Str255& memo, SmallInt account, LongInt amount,
                            LongWord date, LongInt number);
// Takes a paid amount off the account's pending claims, oldest first.
OSErr FLEXPLAN_KILLPENDING(const Str255& fileName, SmallInt account, LongInt amount);
// The payment dialog (9582) for the employee file.
void FLEXPLAN_MAKEFLEXPAYMENT(const Str255& fileName);

// ---- Windows ------------------------------------------------------------------------------

// The pending-claims window (9581) for the employee file.
void FLEXPLAN_DISPLAYPENDING(const Str255& fileName);
// The register window (9300) for the employee file.
void FLEXPLAN_OPENFLEXREGISTER(const Str255& fileName);
// The number of rows of a view, and the window's scroll limit for it.
SmallInt FLEXPLAN_OPENFLEXREGISTER_MAXFLEXITEMS(const Str255& viewName);
void FLEXPLAN_OPENFLEXREGISTER_CHECKSCROLLLIMIT(const Str255& viewName);
// Draws the visible lines of the window's view.
void FLEXPLAN_FILLFLEXREGISTER();
// The scroll bar's action.
struct ControlRecord;
void FLEXPLAN_PRESCROLL2(ControlRecord** control, SmallInt part);
// The entry editor (9302) for view row `row` (from 0); true after a change.
bool FLEXPLAN_ADDPAYMENT(const Str255& viewName, SmallInt row);

// The set-up window (9580): the item choices of the company's defaults and
// of each employee, link ids for new participants, claims, payments, the
// register and the close-out.
void FLEXPLAN_OPENFLEXPLAN();
void FLEXPLAN_OPENFLEXPLAN_FILLFLEXWINDOW();

// ---- Close-out -----------------------------------------------------------------------------

// The entry survives a close-out before the cut-off date: an opening entry,
// or one dated on the cut-off day or later.
bool FLEXPLAN_DONTDELETE(const FlexPlanRegister& entry, LongWord cutoff);
// Adds every register entry of the settings' link id to its slot's balance.
void FLEXPLAN_REBALANCEAFTERDELETE(FlexConfigRec& settings, const Str255& fileName);
// The close-out dialog (9584) for the employees of the list (every row but
// the first); true when the register was closed out.
bool FLEXPLAN_CLOSEOUTFLEX(ListHandle list);

namespace flexplan {
// The employee's usable settings ('Flex' 128 of 162 bytes); false otherwise.
bool ReadSettings(const Str255& fileName, FlexConfigRec& settings);
// At least one item of either array names an item.
bool IsSetUp(const FlexConfigRec& settings);
OSErr WriteSettings(const Str255& fileName, const FlexConfigRec& settings);
// The employee's pending claims in id order.
std::vector<PendingFlexRec> ReadClaims(const Str255& fileName);
// Replaces every claim of the employee by these, ids 1 to n.
OSErr WriteClaims(const Str255& fileName, const std::vector<PendingFlexRec>& claims);
// Every entry of "Flex Register" (nothing when it is missing).
std::vector<FlexPlanRegister> ReadRegister();
// The file names of the participants' link records.
std::vector<Str255> LinkedFiles();
// Writes "Flex Register" anew with these entries.
OSErr WriteRegister(const std::vector<FlexPlanRegister>& entries);
// Puts an entry among entries where the register's date order puts it.
void InsertByDate(std::vector<FlexPlanRegister>& entries, const FlexPlanRegister& entry);
// Inserts an entry in date order into the open data fork of "Flex
// Register"; noErr, or the error of a write.
OSErr InsertEntry(SmallInt refNum, const FlexPlanRegister& entry);
// Makes "Flex Register" when it is missing.
OSErr MakeRegister();
// The close-out: the entries before cutoff go (every dated entry when
// everything is cleared), and every employee named or with a link record
// gets balances equal to his remaining entries. All or nothing.
OSErr CloseOut(const std::vector<Str255>& employees, bool beforeDate, LongWord cutoff);
}  // namespace flexplan
