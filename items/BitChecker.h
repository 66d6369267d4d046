// The flag words of payroll items and the packed item lists.
//
// Flag words. Every item definition (IncWithRec), every employee setting of
// an item (OtherRecord) and every posted pay-history line carries 32-bit
// words: the type word says what the item is, the method word how it is
// computed. Bit 0 is the least significant; every test is the one-bit test
// CARBONSUPPORT_BTST and every setter ORs in or ANDs out exactly one mask. The
// kind of an item (1 income, 2 deduction, 3 employer contribution) is never in
// these words, so the same bit means different things for the three kinds:
// callers pick the predicate family by the kind of the record they hold.
// These routines keep no state, open no file and report no error.
//
// Packed item lists. A list names payroll items by (kind, index): a handle
// holding 4-byte entries back to back (signed 16-bit kind, signed 16-bit item
// index), no header, no terminator; the count is the block size / 4 (a
// remainder is ignored); nil is the empty list. Entries are neither sorted nor
// unique. Stored as resource 'peXp' (type name "raw data") with both fields
// big-endian: convert after reading and before writing.
#pragma once

#include "platform/Lists.h"
#include "platform/MacTypes.h"

// The resource type of a stored exemption list.
constexpr ResType kExemptionListType = FourCC("peXp");
// The answer of the range scans when no bit of the range is set.
constexpr SmallInt kNoBitSet = 31;

// Item kinds.
enum : SmallInt { kItemIncome = 1, kItemDeduction = 2, kItemEmployer = 3 };

// ---------------------------------------------------------------------------
// Bit numbers.

// Deduction type word (17 types, bits 0-16).
enum : SmallInt {
    dtFederal = 0,
    dtSocialSecurity = 1,
    dtMedicare = 2,
    dtState = 3,
    dtLocal = 4,
    dtMisc = 5,
    dtPension = 6,
    dtDisability = 7,
    dtTraining = 8,
    dtGarnishment = 9,
    dtChildSupport = 10,
    dtFlex = 11,
    dtGroup1 = 12,
    dtGroup2 = 13,
    dtGroup3 = 14,
    dtAdvance = 15,
    dtUnemployment = 16,
    dtLastBit = 16,
};
// Employer-contribution type word (12 types, bits 0-11).
enum : SmallInt {
    ctFUTA = 0,
    ctSocialSecurity = 1,
    ctMedicare = 2,
    ctSUTA = 3,
    ctDisability = 4,
    ctTraining = 5,
    ctPension = 6,
    ctMisc = 7,
    ctFlex = 8,
    ctGroup1 = 9,
    ctGroup2 = 10,
    ctGroup3 = 11,
    ctLastBit = 11,
};
// Income type word (20 types, bits 0-19).
enum : SmallInt {
    itSalary = 0,
    itHourly = 1,
    itCommission = 2,
    itBonus = 3,
    itMinimumPay = 4,
    itMinimumPerHour = 5,
    itTips = 6,
    itDifferential1 = 7,
    itDifferential2 = 8,
    itDifferential3 = 9,
    itDifferential4 = 10,
    itReimbursement = 11,
    itJob = 12,
    itUnits = 13,
    itPerOther = 14,
    itVacation = 15,
    itHoliday = 16,
    itPersonal = 17,
    itSick = 18,
    itReimbursementPerUnit = 19,
    itLastBit = 19,
};
// Method word.
enum : SmallInt {
    mwListNamesIncome = 0,   // the exemption list names at least one income
    mwNormal = 10,           // fixed amount, or rate times hours or units
    mwGrossPercent = 11,
    mwFederalPercent = 12,
    mwStatePercent = 13,
    mwTable = 14,            // look-up bracket table
    mwCode = 15,             // code file of the older tax calculator
    mwPerHour = 16,
    mwUpperLimit = 17,
    mwLimitOption = 18,      // per year / of net pay / year-to-date wage base
    mwLimitPercent = 19,
    mwNoShelterReduces = 20, // employer items: no deduction reduces the wages
    mwEveryIncomeCounts = 21,// employer items: every income counts toward the wages
    mwNetPercent = 24,
    mwLowerLimit = 29,
    mwWageBase = 30,         // with 17: caps the wages; with 29: compared per year
    mwLowerLimitOption = 31,
};
// The exemption word: bits 0-16 shelter from the deduction type of that bit,
// bit 31 from employer-paid items.
constexpr SmallInt kExemptEmployerBit = 31;

// ---------------------------------------------------------------------------
// One-bit predicates of a deduction type word.
bool BITCHECKER_DEDISFEDERAL(LongInt typeWord);
bool BITCHECKER_DEDISSS(LongInt typeWord);
bool BITCHECKER_DEDISMEDICARE(LongInt typeWord);
bool BITCHECKER_DEDISSTATE(LongInt typeWord);
bool BITCHECKER_DEDISLOCAL(LongInt typeWord);
bool BITCHECKER_DEDISMISC(LongInt typeWord);
bool BITCHECKER_DEDISPENSION(LongInt typeWord);
bool BITCHECKER_DEDISDISABILITY(LongInt typeWord);
bool BITCHECKER_DEDISTRAINING(LongInt typeWord);
bool BITCHECKER_DEDISGARNISHMENT(LongInt typeWord);
bool BITCHECKER_DEDISCHILDSUPPORT(LongInt typeWord);
bool BITCHECKER_DEDISFLEX(LongInt typeWord);
bool BITCHECKER_DEDISSG1(LongInt typeWord);
bool BITCHECKER_DEDISSG2(LongInt typeWord);
bool BITCHECKER_DEDISSG3(LongInt typeWord);
bool BITCHECKER_DEDISADVANCE(LongInt typeWord);
bool BITCHECKER_DEDISUNEMP(LongInt typeWord);

// One-bit predicates of an employer-contribution type word.
bool BITCHECKER_CONTISFUTA(LongInt typeWord);
bool BITCHECKER_CONTISSS(LongInt typeWord);
bool BITCHECKER_CONTISMEDICARE(LongInt typeWord);
bool BITCHECKER_CONTISSUTA(LongInt typeWord);
bool BITCHECKER_CONTISDISABILITY(LongInt typeWord);
bool BITCHECKER_CONTISTRAINING(LongInt typeWord);
bool BITCHECKER_CONTISPENSION(LongInt typeWord);
bool BITCHECKER_CONTISMISC(LongInt typeWord);
bool BITCHECKER_CONTISFLEX(LongInt typeWord);
bool BITCHECKER_CONTISSG1(LongInt typeWord);
bool BITCHECKER_CONTISSG2(LongInt typeWord);
bool BITCHECKER_CONTISSG3(LongInt typeWord);

// One-bit predicates of an income type word.
bool BITCHECKER_INCISSALARY(LongInt typeWord);
bool BITCHECKER_INCISHOURLY(LongInt typeWord);
bool BITCHECKER_INCISCOMMISSION(LongInt typeWord);
bool BITCHECKER_INCISBONUS(LongInt typeWord);
bool BITCHECKER_INCISMINIMUMPAY(LongInt typeWord);
bool BITCHECKER_INCISMINIMUMPERHOUR(LongInt typeWord);
bool BITCHECKER_INCISTIPS(LongInt typeWord);
bool BITCHECKER_INCISDIFFERENTIAL1(LongInt typeWord);
bool BITCHECKER_INCISDIFFERENTIAL2(LongInt typeWord);
bool BITCHECKER_INCISDIFFERENTIAL3(LongInt typeWord);
bool BITCHECKER_INCISDIFFERENTIAL4(LongInt typeWord);
bool BITCHECKER_INCISREIMBURSEMENT(LongInt typeWord);
bool BITCHECKER_INCISJOB(LongInt typeWord);
bool BITCHECKER_INCISUNITS(LongInt typeWord);
bool BITCHECKER_INCISPEROTHER(LongInt typeWord);
bool BITCHECKER_INCISVACATION(LongInt typeWord);
bool BITCHECKER_INCISHOLIDAY(LongInt typeWord);
bool BITCHECKER_INCISPERSONAL(LongInt typeWord);
bool BITCHECKER_INCISSICK(LongInt typeWord);
bool BITCHECKER_INCISREIMUNIT(LongInt typeWord);

// One-bit predicates of a method word (deductions and contributions test the
// same bits: 10, 11, 12, 13, 14, 15, 16 and 24).
bool BITCHECKER_DEDISNORMAL(LongInt methodWord);
bool BITCHECKER_DEDISGROSSPERC(LongInt methodWord);
bool BITCHECKER_DEDISFEDPERC(LongInt methodWord);
bool BITCHECKER_DEDISSTATEPERC(LongInt methodWord);
bool BITCHECKER_DEDISTABLE(LongInt methodWord);
bool BITCHECKER_DEDISCODE(LongInt methodWord);
bool BITCHECKER_DEDISPERHOUR(LongInt methodWord);
bool BITCHECKER_DEDISNETPERC(LongInt methodWord);
bool BITCHECKER_CONTISNORMAL(LongInt methodWord);
bool BITCHECKER_CONTISGROSSPERC(LongInt methodWord);
bool BITCHECKER_CONTISFEDPERC(LongInt methodWord);
bool BITCHECKER_CONTISSTATEPERC(LongInt methodWord);
bool BITCHECKER_CONTISTABLE(LongInt methodWord);
bool BITCHECKER_CONTISCODE(LongInt methodWord);
bool BITCHECKER_CONTISPERHOUR(LongInt methodWord);
bool BITCHECKER_CONTISNETPERC(LongInt methodWord);

// ---------------------------------------------------------------------------
// One-bit setters of the type words: on ORs the bit in, off ANDs it out; no
// other bit changes.
void BITCHECKER_CHANGEDEDFEDERALBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDSSBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDMEDICAREBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDSTATEBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDLOCALBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDMISCBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDPENSIONBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDDISABILITYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDTRAININGBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDGARNISHMENTBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDCHILDSUPPORTBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDFLEXBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDSG1BIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDSG2BIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDSG3BIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDADVANCEBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEDEDUNEMPBIT(LongInt& typeWord, bool on);

void BITCHECKER_CHANGECONTFUTABIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTSSBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTMEDICAREBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTSUTABIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTDISABILITYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTTRAININGBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTPENSIONBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTMISCBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTFLEXBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTSG1BIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTSG2BIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGECONTSG3BIT(LongInt& typeWord, bool on);

void BITCHECKER_CHANGEINCSALARYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCHOURLYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCCOMMISSIONBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCBONUSBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCMINIMUMPAYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCMINIMUMPERHOURBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCTIPSBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCDIFFERENTIALBIT1(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCDIFFERENTIALBIT2(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCDIFFERENTIALBIT3(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCDIFFERENTIALBIT4(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCREIMBURSEMENTBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCJOBBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCUNITSBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCPEROTHERBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCVACATIONBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCHOLIDAYBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCPERSONALBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCSICKBIT(LongInt& typeWord, bool on);
void BITCHECKER_CHANGEINCREIMUNITBIT(LongInt& typeWord, bool on);

// ---------------------------------------------------------------------------
// Composite predicates.

// Social Security or Medicare (deduction type bits 1 or 2).
bool BITCHECKER_DEDISFICA(LongInt typeWord);
// An exemption-list id: true for any non-zero value, negative included.
bool BITCHECKER_DEDISEXEMPT(LongInt exemptionListID);
// An income paid per hour, per unit, per other measure or reimbursed per
// unit (income type bits 1, 13, 14 or 19).
bool BITCHECKER_INCISPERSOMETHING(LongInt typeWord);
// Either kind of reimbursement (income type bits 11 or 19).
bool BITCHECKER_INCISANYREIMBURSEMENT(LongInt typeWord);

// The method word a check line of an item carries: the item's own, except
// that an income of the tips kind is reported tips whatever method gives its
// amount: it is paid outside the check (method bit 11), so it never adds to
// net pay and it counts as the tips of Social Security and Medicare.
LongInt ItemLineMethodWord(SmallInt kind, LongInt methodWord, LongInt typeWord);

// ---------------------------------------------------------------------------
// The exemption word.

bool BITCHECKER_CHECKEXEMPTIONBIT(LongInt exemptionWord, SmallInt bit);
// With allTypes every bit 0-16 is affected, else only bit; clear clears the
// affected bits, else sets them. Bit 31 is never touched. The two routines
// behave alike.
void BITCHECKER_MAKEDEDBITSEXEMPT(LongInt& exemptionWord, bool allTypes, bool clear, SmallInt bit);
void BITCHECKER_MAKEINCBITSEXEMPT(LongInt& exemptionWord, bool allTypes, bool clear, SmallInt bit);

// ---------------------------------------------------------------------------
// Bit utilities.

// Inverts one bit.
void BITCHECKER_BITSWITCH(LongInt& word, SmallInt bit);
// The highest set bit n with low <= n <= high; kNoBitSet (31) when none is
// set, also when high < low.
SmallInt BITCHECKER_RETURNBITWITHINRANGE(LongInt word, SmallInt low, SmallInt high);
// The highest set type bit in 0-16, 0-11 and 0-19; kNoBitSet when none.
SmallInt BITCHECKER_RETURNDEDTYPEBIT(LongInt typeWord);
SmallInt BITCHECKER_RETURNCONTTYPEBIT(LongInt typeWord);
SmallInt BITCHECKER_RETURNINCTYPEBIT(LongInt typeWord);

// ---------------------------------------------------------------------------
// Packed item lists.

// Swap both fields of every entry in place; nil is left alone.
void BITCHECKER_PACKEDHANDLEHOSTTOBIG(Handle list);
void BITCHECKER_PACKEDHANDLEBIGTOHOST(Handle list);
// The entry at position (from 1) into kind and index, the position advanced:
// true. Past the end, below 1, or a nil list: false, outputs unchanged.
bool BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(Handle list, SmallInt& position, SmallInt& kind, SmallInt& index);
// Some entry names (kind, index).
bool BITCHECKER_ITEMISINPACKEDHANDLE(Handle list, SmallInt kind, SmallInt index);
// Some entry's kind is neither 2 nor 3.
bool BITCHECKER_INCLUDESINCOME(Handle list);
// A new list of the entries whose kind is neither 2 nor 3, in order; nil when
// list is nil or holds none. The argument is not changed.
Handle BITCHECKER_REMOVEALLBUTINCOME(Handle list);

// List-box rows of the item editors: a cell text begins with the mark
// character (carriage return: marked; a blank: not) and a group code that is
// the same for the rows of one item kind, then the item's title.
constexpr uint8_t kRowMarked = 0x0D;
constexpr uint8_t kRowUnmarked = ' ';
// The number of rows of column 0 whose mark is (is not) a carriage return.
SmallInt BITCHECKER_COUNTSELECTIONSINLIST(ListHandle listBox);
SmallInt BITCHECKER_COUNTNOTSELECTIONSINLIST(ListHandle listBox);
// Packs the marked rows (or, with packUnmarked, the unmarked ones) as
// entries: kinds count up from 1 (from 0 when packing unmarked rows) at each
// change of group code, indexes from 0 within a group; marked rows of a group
// whose code is a blank are employer contributions (kind 3). Nothing to pack:
// existing is returned unchanged (nil stays nil). Otherwise the entries are
// appended to existing, which is returned, or make a new list when existing
// is nil. Should memory run out, existing is returned as it was.
Handle BITCHECKER_PACKITEMLISTHANDLE(ListHandle listBox, Handle existing, bool packUnmarked);

// Size in bytes of one list entry.
constexpr Size kPackedEntrySize = 4;

// ---------------------------------------------------------------------------
// The one-word layout of older items: type, method and exemption bits in one
// word. Each conversion sets the new word from scratch and clears in the old
// word every bit it moved, so that the old word keeps its method bits (and
// any bit no conversion names). An income's tips bit (11) is moved like the
// others: left in the method word it would read as percent of gross pay. A
// converted shift differential gets the normal method (old bit 10).
// socialSecurity tells a Social Security item (true) from a Medicare one.
void BITCHECKER_CONVERTDEDTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord, bool socialSecurity);
void BITCHECKER_CONVERTDEDTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord);
void BITCHECKER_CONVERTCONTTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord, bool socialSecurity);
// Employer contributions carried no exemptions: 0, the old word unchanged.
void BITCHECKER_CONVERTCONTTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord);
void BITCHECKER_CONVERTINCTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord);
void BITCHECKER_CONVERTINCTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord);
