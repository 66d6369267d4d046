// Check registers: the register file and the primitives that keep it in date
// order with correct running balances.
//
// A check register is the record of one bank account: posted paychecks,
// liability checks and tax payments, deposits and withdrawals entered by hand,
// reconciliation entries and the opening balance. Each register is a file in
// the registers folder (folder-table slot 2) with type 'PReg' and creator
// 'DivA'; its data fork is a plain run of 284-byte V9Register entries (type
// name "V9Register", stored big-endian) with no header, in ascending order of
// their date (unsigned), the first one the opening balance. The current
// register is named by entry kFileRegister of the defaults' file table.
//
// Running balance rule: an entry's balance is the balance of the entry before
// it (0 before the first) plus its amount when it is a deposit (flag bit 1),
// minus its amount otherwise, and unchanged when it is VOID (flag bit 2).
// Balances are worked out and kept in 64 bits: an entry's `balance` holds the
// low 32 bits of its running balance and `reserved280` the high 32 bits
// (RunningBalance), so a register whose balances stay within
// -21,474,836.48 to 21,474,836.47 is stored exactly as before (0 at 280) and
// a larger balance is never capped, wrapped or refused.
//
// The register-level routines (LEDGERUTILS_…) live in payrun/LedgerUtils.h,
// re-amounting a paycheck's entry in payrun/SetPrintUtils.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ledgers/RegisterFiles.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One check-register entry (284 bytes, type name "V9Register").
struct V9Register {
    LongInt number;           // 0: check number; 0 opening balance; kRegisterNo… for the others
    LongWord date;            // 4: seconds since 1904
    LongInt flags;            // 8: kRegFlag… bits
    LongInt amount;           // 12: cents, positive; the deposit bit says whether it adds
    LongInt balance;          // 16: running balance after this entry, cents (its low 32 bits)
    PStr<40> payee;           // 20: payee or description
    uint8_t pad61;
    PStr<40> memo;            // 62
    uint8_t pad103;
    PStr<80> address;         // 104: address lines separated by carriage returns
    uint8_t pad185;
    LongInt items[10];        // 186: +(index + 1) a deduction item, -(index + 1) an employer item, 0 unused
    LongInt itemAmounts[10];  // 226: the amount paid for each item, cents
    LongWord periodStart;     // 266: the period a liability payment covers
    LongWord periodEnd;       // 270
    SmallInt depositKind;     // 274: kind of tax deposit (the stored payments' kinds); 0 otherwise
    SmallInt period;          // 276: 1 the year, 2-5 quarters, 6-17 January to December; 0 otherwise
    SmallInt periodYear;      // 278
    LongInt reserved280;      // 280: in a register file the high 32 bits of the running balance (0
                              // while it fits 32 bits); in the window's scratch copy the byte
                              // position of the source entry
};
#pragma pack(pop)
static_assert(sizeof(V9Register) == 284, "V9Register is stored as 284 bytes");
static_assert(offsetof(V9Register, balance) == 16 && offsetof(V9Register, payee) == 20 &&
              offsetof(V9Register, memo) == 62 && offsetof(V9Register, address) == 104 &&
              offsetof(V9Register, items) == 186 && offsetof(V9Register, itemAmounts) == 226 &&
              offsetof(V9Register, periodStart) == 266 && offsetof(V9Register, periodEnd) == 270 &&
              offsetof(V9Register, depositKind) == 274 && offsetof(V9Register, period) == 276 &&
              offsetof(V9Register, periodYear) == 278 && offsetof(V9Register, reserved280) == 280);

constexpr LongInt kV9RegisterBytes = LongInt(sizeof(V9Register));
constexpr OSType kRegisterCreator = FourCC("DivA");
constexpr OSType kRegisterFileType = FourCC("PReg");
// The current register's name when there is none.
inline constexpr const char* kNoRegisterName = "NO FILE";

// Flag bits of an entry (bit 0 the least significant).
enum : SmallInt {
    kRegFlagCheck = 0,          // a paper paycheck, liability check or hand-entered check
    kRegFlagDeposit = 1,        // the amount adds to the balance
    kRegFlagVoid = 2,           // the amount does not count
    kRegFlagCleared = 3,        // cleared in a reconciliation
    kRegFlagWithdrawal = 4,     // a debit that is not a check
    kRegFlagEFTPS = 8,          // paid through EFTPS
    kRegFlagDirectDeposit = 9,  // a direct deposit
    kRegFlagEFiled = 10,        // an e-filed payment
    kRegFlagSystemCheck = 12,   // a liability or advance check written by the program
};
// Check numbers of entries without one of their own.
enum : LongInt {
    kRegisterOpeningNumber = 0,
    kRegisterNoNumber = -111,  // also a direct-deposit paycheck
    kRegisterEFTPSNumber = -112,
    kRegisterEFiledNumber = -113,
};
// The flags of a posted paper paycheck, a direct-deposit paycheck and the opening balance.
constexpr LongInt kPaperPaycheckFlags = 0x001;
constexpr LongInt kDirectDepositPaycheckFlags = 0x210;
constexpr LongInt kOpeningBalanceFlags = 0x002;

// Inserts entry into the current register in date order and returns its byte
// position. With keepOpen false the routine opens the current register
// itself, recomputes the balances from the new entry on and closes it
// (refNum is not used); with keepOpen true it works on the caller's open
// refNum, writes the entry as given (its balance may be 0 until then), leaves
// the file open and recomputes nothing: the caller then calls
// NEWUTILS_REBALANCEREGISTER with the position. -1 when nothing was inserted
// (the register cannot be opened or read, or is damaged); the code is in
// GLOBALVARIABLES_THEERR.
LongInt NEWUTILS_INSERTCHECKENTRY(SmallInt refNum, const V9Register& entry, bool keepOpen);
// Recomputes the balances of the current register from the entry at byte
// position (rounded down to an entry; 0 or below: from the first) to the
// end. It opens the register by name; when the caller still holds it open
// for writing (posting), the caller's path is used and left open. noErr, or
// the failure (kept in GLOBALVARIABLES_THEERR too); the register is then as
// it was.
OSErr NEWUTILS_REBALANCEREGISTER(LongInt position);

// The parts of the routines above that work on entries in memory.
namespace newutils {
// An entry's running balance as the register file keeps it (cents, 64 bits),
// and the balance set into the entry's two fields. A balance is held within
// ±kWidestBalance (2^62 cents), far beyond any sum of real entries.
constexpr int64_t kWidestBalance = int64_t(1) << 62;
int64_t RunningBalance(const V9Register& entry);
void SetRunningBalance(V9Register& entry, int64_t balance);
// The name of the current register (entry kFileRegister of the defaults;
// empty when no defaults are loaded) and the registers folder.
Str255 CurrentRegisterName();
LongInt RegistersFolder();
// The entry's balance after previous (unchanged when it is void).
int64_t EntryBalance(const V9Register& entry, int64_t previous);
// The index at which an entry dated date goes: after the entries dated the
// same or earlier, scanning back from the end; first when every entry is
// dated the same or later.
std::size_t InsertIndex(const std::vector<V9Register>& entries, LongWord date);
// Recomputes the balances from index from to the end (always true: a
// balance is kept in 64 bits).
bool Rebalance(std::vector<V9Register>& entries, std::size_t from);
// Inserts entry into the open register refNum in date order, reading and
// writing only the entries from its place on (a register is read back from
// its end in blocks until an entry dated earlier is met); its index in at.
// With rebalance the balances from the new entry on are recomputed before
// anything is written; otherwise the entry is written as given.
OSErr InsertEntry(SmallInt refNum, const V9Register& entry, bool rebalance, std::size_t& at);
// Recomputes the balances of the open register refNum from entry index from
// to the end, reading the entry before it and those after; false-like codes
// leave the register as it was.
OSErr RebalanceFrom(SmallInt refNum, std::size_t from);
// The entries of an open register. damaged: bytes left after the last whole entry.
OSErr ReadEntries(SmallInt refNum, std::vector<V9Register>& entries, bool& damaged);
// Each whole entry of an open register in order, read a block at a time
// (ledgerfiles::ForEachRecord): each(entry) returns nothing, or false to stop.
template <class Each>
OSErr ForEachEntry(SmallInt refNum, Each each, bool& damaged) {
    return ledgerfiles::ForEachRecord<V9Register>(refNum, "V9Register", each, damaged);
}
// Each whole entry of the current register, as ForEachEntry; nothing when
// there is none or it cannot be opened (its error), a damaged one's whole
// entries.
OSErr ForEachEntryOfCurrentRegister(const std::function<void(const V9Register&)>& each);
// Opens the current register, lets change alter its entries (returning the
// index of the first entry it changed, entries.size() for none, or a negative
// code to give up with that error), recomputes balances from there, writes
// the changed entries and closes. A damaged register is left alone.
OSErr ChangeCurrentRegisterImpl(LongInt (*change)(std::vector<V9Register>&, void*), void* context);
// The same for the register `name` of the registers folder.
OSErr ChangeRegisterImpl(const Str255& name, LongInt (*change)(std::vector<V9Register>&, void*), void* context);
template <class Change>
OSErr ChangeRegister(const Str255& name, Change change) {
    return ChangeRegisterImpl(
        name, [](std::vector<V9Register>& entries, void* c) -> LongInt { return (*static_cast<Change*>(c))(entries); },
        &change);
}
// The check registers of the company: the current one first (when there is
// one), then every other check-register file of the registers folder, in
// catalog order. A paycheck's entry stays in the register it was posted to
// when another register is made current.
std::vector<Str255> CheckRegisterNames();
template <class Change>
OSErr ChangeCurrentRegister(Change change) {
    return ChangeCurrentRegisterImpl(
        [](std::vector<V9Register>& entries, void* c) -> LongInt { return (*static_cast<Change*>(c))(entries); },
        &change);
}
}  // namespace newutils
