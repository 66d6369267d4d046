// Liability registers: what the company owes for one payroll item (a
// withheld tax, a deduction, an employer contribution), check by check.
//
// Each register is a file in the registers folder (folder-table slot 2),
// named by the register, type 'Preg', creator 'DivA'. Its data fork is a run
// of 62-byte LiabilityRegister rows (type name "LiabilityRegister", stored
// big-endian) with no header, in ascending order of date (unsigned), rows of
// one date in the order they were added. Its resource fork holds the
// register's configuration, 'Cnfg' 256 (RegisterConfig, "RegisterConfigHndl"):
// the item kind and item number whose pay-history lines feed it.
//
// Invariant: every row's balance is the balance of the row before it (0
// before the first) plus its amount for an accrual row, minus it for a
// payment row (flag bit 0). Balances are worked out and kept in 64 bits: a
// row's `balance` holds the low 32 bits of its running balance and the high
// half-word of its `flags` (bits 16-31, never used for a flag) the next 16
// (liabilityregs::Balance), so a register whose balances stay within
// -21,474,836.48 to 21,474,836.47 is stored exactly as before and a larger
// balance is kept whole up to ±1,407,374,883,553.27 (a change that would
// take one beyond is refused, with the register named). A register whose length
// is no whole number of rows is read as far as its whole rows go and never
// changed. Every change is written beside the old file and swapped in at the
// close (the platform layer), so a failed change leaves the register as it was.
//
// The open company's registers are listed in memory from
// GLOBALVARIABLES_FIRSTLIABREGISTER (app/GlobalVariables.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

struct ControlRecord;

constexpr OSType kLiabilityRegisterCreator = FourCC("DivA");
constexpr OSType kLiabilityRegisterFileType = FourCC("Preg");
constexpr ResType kRegisterConfigType = FourCC("Cnfg");
constexpr ResID kRegisterConfigID = 256;
// Dialogs: the "New Register" dialog and the register entry dialog.
constexpr SmallInt kNewLiabilityRegisterDialog = 9301;
constexpr SmallInt kLiabilityEntryDialog = 9302;
// The longest register name.
constexpr std::size_t kMaxLiabilityRegisterName = 32;

#pragma pack(push, 2)
// One row of a liability register (62 bytes, type name "LiabilityRegister").
struct LiabilityRegister {
    LongInt number;         // 0: the paycheck's check number (-111 a direct deposit) or the liability check's
    LongWord date;          // 4: seconds since 1904
    LongInt amount;         // 8: cents, as entered
    LongInt flags;          // 12: bit 0 a payment row (subtracted); bits 16-31 the high 16 bits of the
                            // running balance (0 while it fits 32 bits); the other bits 0 (the year
                            // closer's opening row of a balance owed has 2)
    LongInt balance;        // 16: running balance after this row, cents (its low 32 bits)
    PStr<40> description;   // 20: the employee's name on a paycheck's row
    uint8_t pad61;
};
// A register's configuration (42 bytes, resource 'Cnfg' 256, "RegisterConfigHndl").
struct RegisterConfig {
    SmallInt kind;   // 0: item kind as pay-history lines carry it (2 deduction, 3 employer; 1 income accepted)
    SmallInt item;   // 2: the item's index in its item file
    PStr<32> name;   // 4: the register's name, equal to its file name
    uint8_t pad37;
    uint32_t next;   // 38: a link in memory once; 0 in the stored resource
};
#pragma pack(pop)
static_assert(sizeof(LiabilityRegister) == 62, "LiabilityRegister is stored as 62 bytes");
static_assert(offsetof(LiabilityRegister, flags) == 12 && offsetof(LiabilityRegister, balance) == 16 &&
              offsetof(LiabilityRegister, description) == 20);
static_assert(sizeof(RegisterConfig) == 42, "RegisterConfig is stored as 42 bytes");
static_assert(offsetof(RegisterConfig, name) == 4 && offsetof(RegisterConfig, next) == 38);

constexpr LongInt kLiabilityRowBytes = LongInt(sizeof(LiabilityRegister));
// Flag bit of a payment row.
constexpr SmallInt kLiabilityPaymentBit = 0;
// The flag bits that hold the high bits of a row's running balance.
constexpr int kLiabilityBalanceShift = 16;
constexpr LongInt kLiabilityFlagBits = 0xFFFF;

// One register of the open company in memory.
struct RegisterConfigInMem {
    RegisterConfig rec;          // a copy of the stored configuration (rec.next stays 0)
    RegisterConfigInMem** next;  // the next register, nil at the end
};
using RegisterConfigHndl = RegisterConfigInMem**;

// ---- The register file ---------------------------------------------------------

// Adds row after the last row of the register open as refNum; its balance is
// computed here. The write's result (kBalanceOutOfRangeErr, a damaged
// register: nothing written).
SmallInt LIABILITYREGS_APPENDLIABBLOCK(SmallInt refNum, const LiabilityRegister& row);
// Inserts row after every row dated the same or earlier and recomputes the
// balance of the row and of every row after it (from the stored balance of
// the row before). The result of the writes.
SmallInt LIABILITYREGS_INSERTLIABBLOCK(SmallInt refNum, const LiabilityRegister& row);
// Recomputes the balances of the register `name` from byte offset position
// (rounded down to a row; 0 from the first row) to the end.
OSErr LIABILITYREGS_REBALANCELIABREG(const Str255& name, LongInt position);
// The balance of the register's last row (64 bits); 0 when it has none or cannot be read.
int64_t LIABILITYREGS_GETLIABBALANCE(const Str255& name);
// Removes from every register of the list the accrual rows of the deleted
// paycheck: its check number and date, and the employee's name (cut to 40
// characters, compared ignoring case and diacritical marks) as description,
// so that the direct-deposit checks of other employees (all numbered -111)
// stay. The registers are rebalanced from the first removed row, then the
// paycheck's check-register entries are voided (LEDGERUTILS_VOIDCHECKBYNUMBER).
// noErr, or the first failure (the other registers are still worked).
OSErr LIABILITYREGS_SLICEANDDICE(LongInt checkNumber, LongWord date, const Str255& employeeName);

// ---- Posting -----------------------------------------------------------------------

// Enters one accrual row per line of the check in memory (GLOBALVARIABLES_FIRSTYTD)
// whose amount is not 0, at its date's place (after the rows of its date and
// before later ones), into every register whose kind and item are the line's:
// check number -111 for a direct deposit else GLOBALVARIABLES_CHECKNUMBER, the
// posting date (GLOBALVARIABLES_TODAYSDATE2 with GLOBALVARIABLES_USEPP, else
// GLOBALVARIABLES_TODAYSDATE), the line's amount and the employee's name.
// The registers are those of liabilityregs::RegistersOfCheck: when one of
// them is missing or damaged nothing is written and the result is fnfErr or
// kDamagedRegisterErr. Otherwise noErr, or the first failure (the other
// registers are still posted).
OSErr LIABILITYREGS_UPDATELIABREGS2();

// ---- Set-up --------------------------------------------------------------------------

// Creates the register `name` (cut to 32 characters) for the item of kind
// `kind` and number `item`: the file, its configuration and its node at the
// end of the list; with seed, the item's amounts of every employee's pay
// history (the employees of "Master List") are entered in date order. False
// when the register could not be made (nothing is left behind) or a register
// file of that name exists already (it is left as it is and listed once).
bool LIABILITYREGS_CREATEREGISTER(const Str255& name, SmallInt kind, SmallInt item, bool seed);
// Rebuilds the list from the registers folder: every 'Preg' file with a
// 'Cnfg' 256 configuration, in catalog order, named by its file.
void LIABILITYREGS_DOWNLOADLIABREGS();
// Releases the list and empties it.
void DisposeLiabilityRegisterList();
// The "New Register" dialog (9301): registers for the chosen deductions or
// employer contributions, seeded from the pay history on request. True when
// the user confirmed it.
bool LIABILITYREGS_CREATELIABREGISTER();

// ---- The entry dialog ------------------------------------------------------------

// Records a payment (row -1) or edits row `row` (from 0) of the register
// `name` in dialog 9302; the row goes to its date position and the balances
// are recomputed. True when the user confirmed and the register was changed;
// a change that could not be written is told in alert 1045 and gives false.
bool LIABILITYREGS_ADDPAYMENT(const Str255& name, SmallInt row);

// ---- The liability register window (dialog 9300) ---------------------------------------
//
// One register at a time as a scrolling ledger of 15 lines (check number,
// date, description, accrual, payment, balance), with "New Register",
// "Edit", "Delete" and "Enter Payment". Opened from the File menu.

// Opens the window and runs it until it is closed. Nothing happens for a
// user whose access keeps them off the Liabilities tab (told in alert 1045).
void LIABILITYREGS_OPENLIABREGISTER();
// Draws the visible rows of the register chosen in the popup.
void LIABILITYREGS_FILLLIABREGISTER();
// The scroll bar's action while an arrow (1 row) or page area (10 rows) is
// held; clears the selection.
void LIABILITYREGS_PRESCROLL2(ControlRecord** control, SmallInt part);
// The number of rows of the register `name` (its length / 62).
SmallInt LIABILITYREGS_OPENLIABREGISTER_MAXLIABITEMS(const Str255& name);
// Sets the scroll bar's maximum to the rows of `name` minus 14, not below 0.
void LIABILITYREGS_OPENLIABREGISTER_CHECKSCROLLLIMIT(const Str255& name);

enum : SmallInt {
    kLiabilityRegisterWindowDialog = 9300,
    kLiabilityRegisterMenu = 9300,
};

// The parts of the routines above that work on rows in memory.
namespace liabilityregs {
// Which rows of a register are a paycheck's: asked row by row, in order.
using PaycheckRowTest = std::function<bool(const LiabilityRegister&)>;
// The test for each register, made from its configuration.
using PaycheckRowsOf = std::function<PaycheckRowTest(const RegisterConfig&)>;
// The accrual rows of one paycheck by its number and date and the employee's
// name as the rows carry it (cut to 40 characters, compared ignoring case
// and diacritical marks); an empty name finds none. A check whose employee
// is known is better found by neweditytd::PaycheckOwner, whatever his name
// is now.
PaycheckRowsOf RowsNamed(LongInt checkNumber, LongWord date, const Str255& employeeName);
// The rows of one paycheck taken out of every listed register, which is
// rebalanced from the first removed row; its check-register entry stays.
// noErr, or the first failure (the other registers are still worked).
OSErr RemovePaycheckRows(const PaycheckRowsOf& rowsOf);
// In the register `name`: the rows of one paycheck (those ofCheck finds)
// replaced by rows, each put at its date's place, rebalanced from the first
// changed row. Nothing is written when the paycheck's rows are rows already
// (changed receives whether the register changed); an empty ofCheck takes
// nothing out (a check just written). noErr or the failure.
OSErr ReplacePaycheckRows(const Str255& name, const PaycheckRowTest& ofCheck,
                          const std::vector<LiabilityRegister>& rows, bool* changed = nullptr);
LongInt RegistersFolder();
// The widest running balance a register keeps (cents): 48 bits.
constexpr int64_t kWidestLiabilityBalance = (int64_t(1) << 47) - 1;
// A row's running balance as the register keeps it (cents, 64 bits), and
// the balance set into the row's two fields (false, row unchanged, beyond
// ±kWidestLiabilityBalance).
int64_t Balance(const LiabilityRegister& row);
bool SetBalance(LiabilityRegister& row, int64_t balance);
// Whether the row is a payment (its amount subtracted).
bool IsPayment(const LiabilityRegister& row);
// The balance after row given the balance before it; false beyond
// ±kWidestLiabilityBalance.
bool RowBalance(const LiabilityRegister& row, int64_t previous, int64_t& balance);
// Recomputes the balances from index from (starting from the kept balance
// of the row before); false (rows unchanged) beyond ±kWidestLiabilityBalance.
bool Rebalance(std::vector<LiabilityRegister>& rows, std::size_t from);
// The index at which a row dated date is inserted: after every row dated the
// same or earlier, scanning from the first.
std::size_t InsertIndex(const std::vector<LiabilityRegister>& rows, LongWord date);
// The rows of an open register; damaged: bytes left after the last whole row.
OSErr ReadRows(SmallInt refNum, std::vector<LiabilityRegister>& rows, bool& damaged);
// Why the register `name` in folder does not read as a register ("" when
// it does): its length is no whole number of rows ("its last row is cut
// short"), or a row, the first one named by its number, holds a description
// longer than its 40 characters or a running balance that is not the
// balance of the row before it (0 for a first row) with its amount, as every
// write leaves it. Reads the rows in order a block at a time
// (ledgerfiles::ForEachRecord) and stops at the first that does not read.
// A register that cannot be read gives "" and its error in readErr.
std::string RowsDamage(LongInt folder, const Str255& name, OSErr& readErr);
// RowsDamage at the cost of a few rows, whatever the register's length:
// its length against whole rows, and its last rows (their descriptions, and
// each balance against the row before it).
std::string LastRowsDamage(LongInt folder, const Str255& name, OSErr& readErr);
// Why the check in memory (GLOBALVARIABLES_FIRSTYTD) cannot be posted to its
// liability registers ("" when it can): RegistersOfCheck's problem, or a
// register of it that cannot be read or whose LastRowsDamage is not "" (the
// register quoted by name, then what is wrong).
std::string PostingRegistersDamage();
// While one lives (a pass that prints many checks and posts none of them),
// PostingRegistersDamage looks at the registers once for the same items of
// a check: each later check of the pass costs no look at them. (The record
// pass, which posts, looks again for each check.)
class RegisterLooksOfOnePass {
public:
    RegisterLooksOfOnePass();
    ~RegisterLooksOfOnePass();
    RegisterLooksOfOnePass(const RegisterLooksOfOnePass&) = delete;
    RegisterLooksOfOnePass& operator=(const RegisterLooksOfOnePass&) = delete;
};
// A liability register of a folder that does not read (RowsDamage): its
// damage, or the error that kept it from being read.
struct DamagedRegister {
    Str255 name;
    std::string damage;
    OSErr readErr = noErr;
};
// The liability registers (by their Finder type) of folder that do not
// read, in the folder's order: what both starts name before anything is
// printed or posted. listErr (when asked): the error that ended the
// folder's listing before its end, else noErr.
std::vector<DamagedRegister> DamagedRegisters(LongInt folder, OSErr* listErr = nullptr);
// The rows of the register `name` (nothing when it cannot be read).
std::vector<LiabilityRegister> RowsOf(const Str255& name, OSErr* err = nullptr);
// Each whole row of the register `name` in order, read a block at a time
// (ledgerfiles::ForEachRecord); nothing when it cannot be read (its error).
OSErr ForEachRowOf(const Str255& name, const std::function<void(const LiabilityRegister&)>& each);

// A register a check posts to, and the item whose lines feed it.
struct PostingRegister {
    Str255 name;
    SmallInt kind = 0;
    SmallInt item = 0;
};
// The registers the check in memory (GLOBALVARIABLES_FIRSTYTD) posts to: for
// each item with a line whose amount is not 0, every listed register of the
// item, and the register its payroll item names (the file of the item's
// title in the registers folder, whatever its Finder information says) when
// that file's configuration is the item's. False when one of them cannot be
// posted to: a listed register or the item's named file whose data fork is
// missing, whose resource fork or configuration cannot be read, or whose
// rows are cut short, or an item file cut short; problem then says which and
// what is wrong ("the liability register "Federal" is missing").
bool RegistersOfCheck(std::vector<PostingRegister>& registers, std::string& problem);
// While one lives (the posting of one check: it asks before anything is
// written, then again as it posts), RegistersOfCheck looks the registers up
// once for the same items and the same list of registers; the answer is
// found again only for a check whose items (a plug-in may change its lines)
// or list changed meanwhile. Nothing is kept once it goes.
class RegistersOfOnePosting {
public:
    RegistersOfOnePosting();
    ~RegistersOfOnePosting();
    RegistersOfOnePosting(const RegistersOfOnePosting&) = delete;
    RegistersOfOnePosting& operator=(const RegistersOfOnePosting&) = delete;
};
}  // namespace liabilityregs
