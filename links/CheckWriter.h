// Posting paychecks straight into a check-writer program's account files:
// each paycheck becomes a transaction of the chosen account file, split over
// the budget categories of the account's category file, with transfers to
// other account files of the same folder; and the check, before a
// check-writer format is exported or saved, that every category and transfer
// account its links name exists.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One transaction of an account file (148 bytes, record type "NewRegister");
// the data fork of an account file is a plain run of these.
struct NewRegister {
    PStr<32> payee;           // 0
    uint8_t pad33;
    PStr<32> memo;            // 34
    uint8_t pad67;
    LongInt checkNumber;      // 68
    LongWord date;            // 72
    LongInt amount;           // 76: cents
    LongInt flags;            // 80: bit 1 deposit, bit 3 left out of the balance
    LongInt balance;          // 84: running balance, cents
    SmallInt category[10];    // 88: category number of each split (from 1; 0 empty)
    LongInt splitAmount[10];  // 108: cents
};
// One budget category of an account's category file (100 bytes, "CWBudgetRec").
struct CWBudgetRec {
    PStr<30> name;            // 0
    uint8_t pad31;
    LongInt budget;           // 32
    LongInt monthly[12];      // 36
    LongWord changed;         // 84
    LongInt extra[2];         // 88
    SmallInt flags[2];        // 96
};
#pragma pack(pop)
static_assert(sizeof(NewRegister) == 148 && offsetof(NewRegister, memo) == 34 && offsetof(NewRegister, checkNumber) == 68);
static_assert(offsetof(NewRegister, amount) == 76 && offsetof(NewRegister, balance) == 84 &&
              offsetof(NewRegister, category) == 88 && offsetof(NewRegister, splitAmount) == 108);
static_assert(sizeof(CWBudgetRec) == 100 && offsetof(CWBudgetRec, budget) == 32 && offsetof(CWBudgetRec, flags) == 96);

// Flag bits of NewRegister::flags.
constexpr LongInt kCWDepositBit = 1;
constexpr LongInt kCWNoBalanceBit = 3;
// The account's settings: resource 'AcIf' 1 of the account file; the
// balance (LongInt at 248) and the highest check number used (at 256).
constexpr ResType kCWAccountInfoType = FourCC("AcIf");
constexpr SmallInt kCWAccountInfoID = 1;
constexpr std::size_t kCWAccountInfoSize = 586;
constexpr std::size_t kCWBalanceOffset = 248;
constexpr std::size_t kCWHighestCheckOffset = 256;
// The payee of the transaction that collects, during a posting, what is
// transferred into another account file.
inline constexpr const char* kCWTransferPlaceholder = "Tran temp (***((";

namespace links::cw {
// The folder of the check-writer account file NEWPREFS_LINKTOACCOUNT.
LongInt AccountFolder();
// The file a transfer text "[name]" names: name (the text without its first
// and last characters, which must be the brackets) taken as one file name of
// the account's folder through the platform's name mapping, so it never
// leaves that folder ("[a/b]" is the file "a/b" there; "[..]", "[:x]" and an
// empty name name nothing). The file must exist.
std::optional<FSSpec> TransferFile(const Str255& text);
// Whether a link text means "not used": empty, "<NA>" or "[]".
bool NotUsed(const Str255& text);
}  // namespace links::cw

// The posting of a list's paychecks is not available: tells the person that
// nothing was posted to the check-writer account and returns false.
bool EXPORTUPDATEUTILS_EXPORTCWLIST(const Str255& listName, LongWord date);

// Posts the checks of date's calendar day of the employee (its file spec)
// into the account file NEWPREFS_LINKTOACCOUNT through the downloaded links
// (EXPORTUPDATEUTILS_FIRSTLINKMATCH). Every file is rewritten beside the old
// one and swapped in. False, with a message, when the account file cannot
// be read or written or a check names more categories than its ten splits.
bool EXPORTUPDATEUTILS_EXPORTTOCWPRO(const FSSpec& employee, LongWord date);

// The position (from 1) of the last budget category whose name equals
// category (case and diacritics ignored) in the account's category file (the
// account file's name followed by ".c"); 0 when none does or the file cannot be read.
SmallInt EXPORTUPDATEUTILS_RETURNBUDCAT(const Str255& category);

// Checks the links list of the set-up dialog (EXPORTUPDATE_THELIST2) against
// the account's files: the category file opens, every transfer account file
// exists in the account's folder and every category is in the category file.
// The first failure is shown (alert 1045) and gives false.
bool EXPORTUPDATE_CHECKCWPRO();
