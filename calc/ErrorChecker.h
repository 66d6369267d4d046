// The company's error-checking rules: item rules (an employee must have a
// given income, deduction or employer contribution, optionally only in a
// given state or city, as an error or a fatal error) and one gross/net rule,
// run on the check in memory before it is printed, recorded or queued.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/MacTypes.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"

constexpr const char* kErrorRulesFileName = "Error Checking Rules";
constexpr OSType kErrorRulesFileType = FourCC("Errs");
constexpr OSType kErrorRulesCreator = FourCC("DivA");
constexpr ResType kGrossNetRuleType = FourCC("GNCk");
constexpr ResType kExclusionType = FourCC("Xmps");
constexpr SmallInt kGrossNetRuleID = 128;

#pragma pack(push, 2)
// One item rule as stored in the rules file's data fork and in an employee's
// 'Xmps' exclusions (type names "ErrorCheckRec" / "ErrorCheckHndl", 48 bytes).
struct ErrorCheckRec {
    SmallInt itemClass;   // 0: 1 income, 2 deduction, 3 employer contribution
    SmallInt itemNumber;  // 2: 1-based record of the item in its item file
    LongInt optionWord;   // 4: bit 0 fatal; bit 10 only in ruleState; bit 11 only in ruleCity
    PStr<3> ruleState;    // 8
    PStr<30> ruleCity;    // 12
    uint8_t pad43;
    uint32_t next;        // 44: the stored link word; means nothing, kept as read
};
// 'GNCk' 128 of the rules file (type name "AmountErrorHndl", 20 bytes).
struct AmountErrorRec {
    LongInt netMaximum;    // cents
    LongInt netMinimum;
    LongInt grossMaximum;
    LongInt grossMinimum;
    LongInt checkWord;     // bits 0-2 gross limits, 10-12 net limits
};
#pragma pack(pop)
static_assert(sizeof(ErrorCheckRec) == 48, "ErrorCheckRec is stored as 48 bytes");
static_assert(offsetof(ErrorCheckRec, optionWord) == 4 && offsetof(ErrorCheckRec, ruleState) == 8 &&
              offsetof(ErrorCheckRec, ruleCity) == 12 && offsetof(ErrorCheckRec, next) == 44);
static_assert(sizeof(AmountErrorRec) == 20, "AmountErrorRec is stored as 20 bytes");

enum : SmallInt { kRuleFatalBit = 0, kRuleStateBit = 10, kRuleCityBit = 11 };
enum : SmallInt {
    kGrossLimitsBit = 0, kGrossMaximumBit = 1, kGrossMinimumBit = 2,
    kNetLimitsBit = 10, kNetMaximumBit = 11, kNetMinimumBit = 12,
};

// One rule in memory, in file order.
struct ErrorCheckNode;
using ErrorCheckHndl = ErrorCheckNode**;
struct ErrorCheckNode {
    ErrorCheckRec rec;
    ErrorCheckHndl next;
};
using AmountErrorHndl = AmountErrorRec**;

extern ErrorCheckHndl ERRORCHECKER_FIRSTERROR;
extern AmountErrorHndl ERRORCHECKER_THEAMOUNTERR;
// Menus 270 (the classes), 271 (incomes), 272 (deductions), 273 (employer contributions); [0] unused.
extern MenuRef ERRORCHECKER_ERRORCHECKMENUS[5];
constexpr SmallInt kRuleClassMenu = 270;

// The totals of the check in memory (GLOBALVARIABLES_FIRSTYTD) in cents:
// gross and net pay, deductions and employer-paid items. Also sets
// SETPRINTUNIT_GROSSPAY and SETPRINTUNIT_NETPAY, which printing, queueing
// and posting read.
void ERRORCHECKER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid);
// True when the check breaks the gross/net rule: the last limit broken.
bool ERRORCHECKER_CHECKGROSSNETERROR(bool& isGross, bool& isGreater, LongInt& limit);
// The loaded employee does not have the rule's item (within the rule's state or city).
bool ERRORCHECKER_PROBLEMWITHERROR(ErrorCheckHndl rule);
// The loaded employee is not excluded from the rule.
bool ERRORCHECKER_NOEXEMPTION(ErrorCheckHndl rule);
// Stores an exclusion of the loaded employee from the rule; false (after
// alert 1045) when it could not be stored.
bool ERRORCHECKER_EXCLUDEEMPLOYEE(ErrorCheckHndl rule);
// Gives the loaded employee the rule's item; false (after alert 1045) when
// the item's definition cannot be read.
bool ERRORCHECKER_ASSIGNVARIABLE(ErrorCheckHndl rule);
// True when the check may be printed, recorded or queued; recalcNeeded when
// an item was added to the employee (the caller recalculates the check).
bool ERRORCHECKER_PASSESERRORCHECK(bool& recalcNeeded);

// Reading, writing and freeing the rules. A missing file is no rules and an
// all-zero gross/net rule. Saving replaces the file whole, written beside it
// and swapped in; on a failure the old file stays and the error is returned.
void ERRORCHECKER_DOWNLOADERRORS();
OSErr ERRORCHECKER_SAVEERRORS();
void ERRORCHECKER_KILLERRORS();
// Menus 270-273, the item menus filled from the item files (titles as text).
void ERRORCHECKER_DOWNLOADSPECIALMENUS();
void ERRORCHECKER_KILLSPECIALMENUS();

namespace errorchecker {
// The text of a menu item; empty when the menu has no such item.
Str255 MenuText(MenuRef menu, SmallInt item);
// The file the rules are saved in (ERRORCHECKER_SAVEERRORS).
FSSpec RulesFile();
}  // namespace errorchecker

// ---- The editor ------------------------------------------------------------------------------

// The modal editor of the rules (dialog 270): runs until OK (the whole set is
// saved) or Cancel (every change since it opened is dropped).
void OpenErrorChecker();
// Dialog 271 for a new rule (n = -1) or rule n (from 0); true on OK.
bool ERRORCHECKER_EDITERROR(SmallInt n);
// Deletes rule n after the question of alert 1041; true when it was deleted.
bool ERRORCHECKER_DELETEERROR(SmallInt n);
// Rule n of the chain (from 0); the first rule when n lies past the end.
ErrorCheckHndl ERRORCHECKER_RETURNERRORHNDL(SmallInt n);
// Fills the editor's list from the chain and sets Edit and Delete.
void ERRORCHECKER_OPENERRORCHECKER_SETUPERRORLIST(DialogPtr dialog);
