/*
 * Tests, sets and converts single bits in 32-bit words that hold a payroll item's type,
 * calculation method and exemptions, and packs list box rows into handles of kind and index pairs.
 * Two macros generate the one-bit predicates and setters, and the composite predicates are built
 * from the generated ones. The packer turns list rows into entries, which the lookup and filter
 * methods then read in host byte order; a byte swap converts a list between big-endian and host
 * order. The convert methods split an older one-word layout into separate type and exemption
 * words, taking the moved bits out of the old word as they go. Nothing is remembered between
 * calls: words, cursors and handles all belong to the caller.
 */
#include "items/BitChecker.h"

#include <cstring>
#include <vector>

#include "platform/Memory.h"
#include "storage/CarbonSupport.h"

namespace {

// The shift is done on the unsigned type so that bit 31 can be formed without shifting into a sign
// bit. Masking with 31 keeps the shift count legal, which also means that numbers outside 0 to 31
// wrap: 33 selects bit 1.
constexpr LongInt Mask(SmallInt bit) { return LongInt(LongWord(1) << (bit & 31)); }

void SetBit(LongInt& word, SmallInt bit, bool on) {
    if (on)
        word |= Mask(bit);
    else
        word &= ~Mask(bit);
}

// The range scan: from the low end upward, every set bit overwrites the
// answer, so the highest set bit wins; 31 when none is set.
SmallInt HighestBitIn(LongInt word, SmallInt low, SmallInt high) {
    // Starting from the no-bit value also covers a range where low is above high, since the loop
    // then never runs. With bits 2 and 5 set and a range of 0 to 8, result becomes 2, then 5, and
    // 5 is returned.
    SmallInt result = kNoBitSet;
    for (SmallInt bit = low; bit <= high; ++bit)
        if (CARBONSUPPORT_BTST(word, bit)) result = bit;
    return result;
}

}  // namespace

// ---- One-bit predicates and setters ------------------------------------------------

#define BITCHECKER_PREDICATE(NAME, BIT) \
    bool NAME(LongInt word) { return CARBONSUPPORT_BTST(word, BIT); }
// Changes the caller's word in place and leaves the other 31 bits as they were, so a word may
// carry several types at once.
#define BITCHECKER_SETTER(NAME, BIT) \
    void NAME(LongInt& word, bool on) { SetBit(word, BIT, on); }

// A word does not record which family of bit numbers it uses, and the dt, ct and it families share
// the same 32 positions. The caller must therefore pair each word with the predicates of its own
// family; a contribution word given to a deduction predicate still yields an answer, but a
// meaningless one. The mw method bits are shared, so the DED and CONT method predicates with the
// same ending test the same bit.
BITCHECKER_PREDICATE(BITCHECKER_DEDISFEDERAL, dtFederal)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSS, dtSocialSecurity)
BITCHECKER_PREDICATE(BITCHECKER_DEDISMEDICARE, dtMedicare)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSTATE, dtState)
BITCHECKER_PREDICATE(BITCHECKER_DEDISLOCAL, dtLocal)
BITCHECKER_PREDICATE(BITCHECKER_DEDISMISC, dtMisc)
BITCHECKER_PREDICATE(BITCHECKER_DEDISPENSION, dtPension)
BITCHECKER_PREDICATE(BITCHECKER_DEDISDISABILITY, dtDisability)
BITCHECKER_PREDICATE(BITCHECKER_DEDISTRAINING, dtTraining)
BITCHECKER_PREDICATE(BITCHECKER_DEDISGARNISHMENT, dtGarnishment)
BITCHECKER_PREDICATE(BITCHECKER_DEDISCHILDSUPPORT, dtChildSupport)
BITCHECKER_PREDICATE(BITCHECKER_DEDISFLEX, dtFlex)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSG1, dtGroup1)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSG2, dtGroup2)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSG3, dtGroup3)
BITCHECKER_PREDICATE(BITCHECKER_DEDISADVANCE, dtAdvance)
BITCHECKER_PREDICATE(BITCHECKER_DEDISUNEMP, dtUnemployment)

BITCHECKER_PREDICATE(BITCHECKER_CONTISFUTA, ctFUTA)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSS, ctSocialSecurity)
BITCHECKER_PREDICATE(BITCHECKER_CONTISMEDICARE, ctMedicare)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSUTA, ctSUTA)
BITCHECKER_PREDICATE(BITCHECKER_CONTISDISABILITY, ctDisability)
BITCHECKER_PREDICATE(BITCHECKER_CONTISTRAINING, ctTraining)
BITCHECKER_PREDICATE(BITCHECKER_CONTISPENSION, ctPension)
BITCHECKER_PREDICATE(BITCHECKER_CONTISMISC, ctMisc)
BITCHECKER_PREDICATE(BITCHECKER_CONTISFLEX, ctFlex)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSG1, ctGroup1)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSG2, ctGroup2)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSG3, ctGroup3)

BITCHECKER_PREDICATE(BITCHECKER_INCISSALARY, itSalary)
BITCHECKER_PREDICATE(BITCHECKER_INCISHOURLY, itHourly)
BITCHECKER_PREDICATE(BITCHECKER_INCISCOMMISSION, itCommission)
BITCHECKER_PREDICATE(BITCHECKER_INCISBONUS, itBonus)
BITCHECKER_PREDICATE(BITCHECKER_INCISMINIMUMPAY, itMinimumPay)
BITCHECKER_PREDICATE(BITCHECKER_INCISMINIMUMPERHOUR, itMinimumPerHour)
BITCHECKER_PREDICATE(BITCHECKER_INCISTIPS, itTips)
BITCHECKER_PREDICATE(BITCHECKER_INCISDIFFERENTIAL1, itDifferential1)
BITCHECKER_PREDICATE(BITCHECKER_INCISDIFFERENTIAL2, itDifferential2)
BITCHECKER_PREDICATE(BITCHECKER_INCISDIFFERENTIAL3, itDifferential3)
BITCHECKER_PREDICATE(BITCHECKER_INCISDIFFERENTIAL4, itDifferential4)
BITCHECKER_PREDICATE(BITCHECKER_INCISREIMBURSEMENT, itReimbursement)
BITCHECKER_PREDICATE(BITCHECKER_INCISJOB, itJob)
BITCHECKER_PREDICATE(BITCHECKER_INCISUNITS, itUnits)
BITCHECKER_PREDICATE(BITCHECKER_INCISPEROTHER, itPerOther)
BITCHECKER_PREDICATE(BITCHECKER_INCISVACATION, itVacation)
BITCHECKER_PREDICATE(BITCHECKER_INCISHOLIDAY, itHoliday)
BITCHECKER_PREDICATE(BITCHECKER_INCISPERSONAL, itPersonal)
BITCHECKER_PREDICATE(BITCHECKER_INCISSICK, itSick)
BITCHECKER_PREDICATE(BITCHECKER_INCISREIMUNIT, itReimbursementPerUnit)

BITCHECKER_PREDICATE(BITCHECKER_DEDISNORMAL, mwNormal)
BITCHECKER_PREDICATE(BITCHECKER_DEDISGROSSPERC, mwGrossPercent)
BITCHECKER_PREDICATE(BITCHECKER_DEDISFEDPERC, mwFederalPercent)
BITCHECKER_PREDICATE(BITCHECKER_DEDISSTATEPERC, mwStatePercent)
BITCHECKER_PREDICATE(BITCHECKER_DEDISTABLE, mwTable)
BITCHECKER_PREDICATE(BITCHECKER_DEDISCODE, mwCode)
BITCHECKER_PREDICATE(BITCHECKER_DEDISPERHOUR, mwPerHour)
BITCHECKER_PREDICATE(BITCHECKER_DEDISNETPERC, mwNetPercent)
BITCHECKER_PREDICATE(BITCHECKER_CONTISNORMAL, mwNormal)
BITCHECKER_PREDICATE(BITCHECKER_CONTISGROSSPERC, mwGrossPercent)
BITCHECKER_PREDICATE(BITCHECKER_CONTISFEDPERC, mwFederalPercent)
BITCHECKER_PREDICATE(BITCHECKER_CONTISSTATEPERC, mwStatePercent)
BITCHECKER_PREDICATE(BITCHECKER_CONTISTABLE, mwTable)
BITCHECKER_PREDICATE(BITCHECKER_CONTISCODE, mwCode)
BITCHECKER_PREDICATE(BITCHECKER_CONTISPERHOUR, mwPerHour)
BITCHECKER_PREDICATE(BITCHECKER_CONTISNETPERC, mwNetPercent)

BITCHECKER_SETTER(BITCHECKER_CHANGEDEDFEDERALBIT, dtFederal)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDSSBIT, dtSocialSecurity)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDMEDICAREBIT, dtMedicare)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDSTATEBIT, dtState)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDLOCALBIT, dtLocal)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDMISCBIT, dtMisc)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDPENSIONBIT, dtPension)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDDISABILITYBIT, dtDisability)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDTRAININGBIT, dtTraining)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDGARNISHMENTBIT, dtGarnishment)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDCHILDSUPPORTBIT, dtChildSupport)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDFLEXBIT, dtFlex)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDSG1BIT, dtGroup1)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDSG2BIT, dtGroup2)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDSG3BIT, dtGroup3)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDADVANCEBIT, dtAdvance)
BITCHECKER_SETTER(BITCHECKER_CHANGEDEDUNEMPBIT, dtUnemployment)

BITCHECKER_SETTER(BITCHECKER_CHANGECONTFUTABIT, ctFUTA)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTSSBIT, ctSocialSecurity)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTMEDICAREBIT, ctMedicare)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTSUTABIT, ctSUTA)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTDISABILITYBIT, ctDisability)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTTRAININGBIT, ctTraining)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTPENSIONBIT, ctPension)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTMISCBIT, ctMisc)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTFLEXBIT, ctFlex)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTSG1BIT, ctGroup1)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTSG2BIT, ctGroup2)
BITCHECKER_SETTER(BITCHECKER_CHANGECONTSG3BIT, ctGroup3)

BITCHECKER_SETTER(BITCHECKER_CHANGEINCSALARYBIT, itSalary)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCHOURLYBIT, itHourly)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCCOMMISSIONBIT, itCommission)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCBONUSBIT, itBonus)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCMINIMUMPAYBIT, itMinimumPay)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCMINIMUMPERHOURBIT, itMinimumPerHour)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCTIPSBIT, itTips)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCDIFFERENTIALBIT1, itDifferential1)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCDIFFERENTIALBIT2, itDifferential2)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCDIFFERENTIALBIT3, itDifferential3)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCDIFFERENTIALBIT4, itDifferential4)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCREIMBURSEMENTBIT, itReimbursement)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCJOBBIT, itJob)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCUNITSBIT, itUnits)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCPEROTHERBIT, itPerOther)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCVACATIONBIT, itVacation)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCHOLIDAYBIT, itHoliday)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCPERSONALBIT, itPersonal)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCSICKBIT, itSick)
BITCHECKER_SETTER(BITCHECKER_CHANGEINCREIMUNITBIT, itReimbursementPerUnit)

#undef BITCHECKER_PREDICATE
#undef BITCHECKER_SETTER

// ---- Composite predicates --------------------------------------------------------------

bool BITCHECKER_DEDISFICA(LongInt typeWord) {
    return BITCHECKER_DEDISSS(typeWord) || BITCHECKER_DEDISMEDICARE(typeWord);
}

bool BITCHECKER_DEDISEXEMPT(LongInt exemptionListID) { return exemptionListID != 0; }

bool BITCHECKER_INCISPERSOMETHING(LongInt typeWord) {
    return BITCHECKER_INCISHOURLY(typeWord) || BITCHECKER_INCISUNITS(typeWord) || BITCHECKER_INCISPEROTHER(typeWord) ||
           BITCHECKER_INCISREIMUNIT(typeWord);
}

bool BITCHECKER_INCISANYREIMBURSEMENT(LongInt typeWord) {
    return BITCHECKER_INCISREIMBURSEMENT(typeWord) || BITCHECKER_INCISREIMUNIT(typeWord);
}

LongInt ItemLineMethodWord(SmallInt kind, LongInt methodWord, LongInt typeWord) {
    // Tips are reported as a percentage of gross whatever their stored method says. The bit is
    // added to the returned value only; methodWord was passed by value, so the caller's word keeps
    // its own bits.
    if (kind == kItemIncome && BITCHECKER_INCISTIPS(typeWord)) return methodWord | (LongInt(1) << mwGrossPercent);
    return methodWord;
}

// ---- Exemption word ----------------------------------------------------------------------

bool BITCHECKER_CHECKEXEMPTIONBIT(LongInt exemptionWord, SmallInt bit) {
    return CARBONSUPPORT_BTST(exemptionWord, bit);
}

// With allTypes set, bit is ignored and positions 0 through dtLastBit are all changed. Otherwise
// one position changes, and a bit outside 0 to 30 leaves the word as it is. The clear flag is
// inverted on its way to SetBit: false marks as exempt, true removes the mark.
void BITCHECKER_MAKEDEDBITSEXEMPT(LongInt& exemptionWord, bool allTypes, bool clear, SmallInt bit) {
    if (allTypes) {
        for (SmallInt b = 0; b <= dtLastBit; ++b) SetBit(exemptionWord, b, !clear);
    } else if (bit >= 0 && bit <= 30) {
        // Bit 31 (employer-paid items) is not this routine's to change.
        SetBit(exemptionWord, bit, !clear);
    }
}

void BITCHECKER_MAKEINCBITSEXEMPT(LongInt& exemptionWord, bool allTypes, bool clear, SmallInt bit) {
    // Income exemption words use the same positions as deduction ones, so an all-types call runs
    // through dtLastBit here too, not itLastBit.
    BITCHECKER_MAKEDEDBITSEXEMPT(exemptionWord, allTypes, clear, bit);
}

// ---- Bit utilities -----------------------------------------------------------------------

void BITCHECKER_BITSWITCH(LongInt& word, SmallInt bit) { word ^= Mask(bit); }

SmallInt BITCHECKER_RETURNBITWITHINRANGE(LongInt word, SmallInt low, SmallInt high) {
    // Clamping keeps the scan within the 32 bits of the word. A range of -3 to 40 is scanned as 0
    // to 31, and one that is empty after clamping gives the no-bit value.
    if (low < 0) low = 0;
    if (high > 31) high = 31;
    return HighestBitIn(word, low, high);
}

// If several type bits are set, the highest one decides the answer, and bits above the family's
// last type bit are not looked at. The same holds for the contribution and income versions, each
// with its own limit.
SmallInt BITCHECKER_RETURNDEDTYPEBIT(LongInt typeWord) { return HighestBitIn(typeWord, 0, dtLastBit); }
SmallInt BITCHECKER_RETURNCONTTYPEBIT(LongInt typeWord) { return HighestBitIn(typeWord, 0, ctLastBit); }
SmallInt BITCHECKER_RETURNINCTYPEBIT(LongInt typeWord) { return HighestBitIn(typeWord, 0, itLastBit); }

// ---- Packed item lists ------------------------------------------------------------------

namespace {

SmallInt EntryCount(Handle list) {
    // A null handle, or one whose master pointer is null, counts as an empty list, so the loops
    // over entries need no check of their own.
    if (!list || !*list) return 0;
    // The integer division drops trailing bytes that do not make up a whole entry, which keeps
    // readers from running past the end of the block.
    return SmallInt(GetHandleSize(list) / kPackedEntrySize);
}

void ReadEntry(Handle list, SmallInt i, SmallInt& kind, SmallInt& index) {
    // Each entry is two 16-bit values, kind first and index second. Copying the bytes avoids any
    // demand on the alignment of the handle's data. The caller must keep i below EntryCount, as no
    // range check is made here.
    std::memcpy(&kind, *list + i * kPackedEntrySize, 2);
    std::memcpy(&index, *list + i * kPackedEntrySize + 2, 2);
}

// Reverses the two bytes of each 16-bit value in place, so 0x0102 becomes 0x0201. Doing it twice
// restores the list, which is why both directions of the conversion can share it.
void SwapEntries(Handle list) {
    const SmallInt count = EntryCount(list);
    for (SmallInt i = 0; i < count; ++i) {
        uint8_t* p = reinterpret_cast<uint8_t*>(*list + i * kPackedEntrySize);
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
}

bool IsDeductionOrEmployer(SmallInt kind) { return kind == kItemDeduction || kind == kItemEmployer; }

// The mark and group code of row `row` (0 when the cell is too short).
void RowCodes(ListHandle listBox, SmallInt row, uint8_t& mark, uint8_t& group) {
    uint8_t text[256];
    // LGetCell takes the buffer size in len and returns the number of bytes copied there, so len
    // has to be set afresh for each cell.
    SmallInt len = sizeof(text);
    LGetCell(text, &len, Cell{row, 0}, listBox);
    mark = len >= 1 ? text[0] : 0;
    group = len >= 2 ? text[1] : 0;
}

SmallInt CountRows(ListHandle listBox, bool marked) {
    // The null check gives a count of zero, and the packer relies on that to leave before it
    // touches the list box.
    if (!listBox) return 0;
    SmallInt count = 0;
    for (SmallInt row = 0; row < listBox->dataBounds.bottom; ++row) {
        uint8_t mark, group;
        RowCodes(listBox, row, mark, group);
        // Comparing the two truth values lets one loop count either marked or unmarked rows.
        // Anything other than kRowMarked in the first byte counts as unmarked, so the two counts
        // add up to the number of rows.
        if ((mark == kRowMarked) == marked) ++count;
    }
    return count;
}

}  // namespace

// The handle carries no sign of its current byte order, so the caller must know it and convert
// exactly once. The lookup, filter and packing methods work in host order.
void BITCHECKER_PACKEDHANDLEHOSTTOBIG(Handle list) { SwapEntries(list); }
void BITCHECKER_PACKEDHANDLEBIGTOHOST(Handle list) { SwapEntries(list); }

// position is a cursor that counts from 1 and is advanced only on success. For a list of two
// entries, start at 1: the calls leave it at 2 and then 3, and the third call returns false. On
// false, kind and index keep their former values, so they must not be read then.
bool BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(Handle list, SmallInt& position, SmallInt& kind, SmallInt& index) {
    if (position < 1 || position > EntryCount(list)) return false;
    ReadEntry(list, SmallInt(position - 1), kind, index);
    ++position;
    return true;
}

bool BITCHECKER_ITEMISINPACKEDHANDLE(Handle list, SmallInt kind, SmallInt index) {
    const SmallInt count = EntryCount(list);
    for (SmallInt i = 0; i < count; ++i) {
        SmallInt k, n;
        ReadEntry(list, i, k, n);
        if (k == kind && n == index) return true;
    }
    return false;
}

bool BITCHECKER_INCLUDESINCOME(Handle list) {
    const SmallInt count = EntryCount(list);
    for (SmallInt i = 0; i < count; ++i) {
        SmallInt k, n;
        ReadEntry(list, i, k, n);
        // Income is recognised by exclusion: whatever kind is neither deduction nor employer
        // counts, including a value that matches none of the known kinds. REMOVEALLBUTINCOME
        // applies the same test, so the two agree on what income is.
        if (!IsDeductionOrEmployer(k)) return true;
    }
    return false;
}

// Builds a new handle with the income entries in their original order and leaves the input neither
// changed nor disposed, so the caller ends up responsible for both.
Handle BITCHECKER_REMOVEALLBUTINCOME(Handle list) {
    std::vector<char> kept;
    const SmallInt count = EntryCount(list);
    for (SmallInt i = 0; i < count; ++i) {
        SmallInt k, n;
        ReadEntry(list, i, k, n);
        if (!IsDeductionOrEmployer(k)) kept.insert(kept.end(), *list + i * kPackedEntrySize, *list + (i + 1) * kPackedEntrySize);
    }
    // Null means either that no income entry was found or that the allocation below failed;
    // INCLUDESINCOME can tell the two apart.
    if (kept.empty()) return nullptr;
    Handle result = nullptr;
    if (PtrToHand(kept.data(), &result, Size(kept.size())) != noErr) return nullptr;
    return result;
}

SmallInt BITCHECKER_COUNTSELECTIONSINLIST(ListHandle listBox) { return CountRows(listBox, true); }
SmallInt BITCHECKER_COUNTNOTSELECTIONSINLIST(ListHandle listBox) { return CountRows(listBox, false); }

Handle BITCHECKER_PACKITEMLISTHANDLE(ListHandle listBox, Handle existing, bool packUnmarked) {
    const SmallInt wanted = packUnmarked ? BITCHECKER_COUNTNOTSELECTIONSINLIST(listBox)
                                         : BITCHECKER_COUNTSELECTIONSINLIST(listBox);
    // Nothing to pack hands back existing unchanged, which may itself be null. This exit also
    // covers a null list box, for which both counts are zero, so the loop below can use listBox
    // directly.
    if (wanted == 0) return existing;

    std::vector<SmallInt> entries;
    // The kind is not stored in a row but counted from changes of group code. If the rows' codes
    // run A, A, B, packing marked rows gives kinds 2, 2, 3 and packing unmarked rows gives 1, 1,
    // 2, because the first A already differs from M. If the list opens with group M, its rows keep
    // the starting value of 1 or 0.
    SmallInt kind = packUnmarked ? 0 : 1;
    uint8_t groupCode = 'M';
    SmallInt index = -1;
    for (SmallInt row = 0; row < listBox->dataBounds.bottom; ++row) {
        uint8_t mark, group;
        RowCodes(listBox, row, mark, group);
        // Rows of one group must stand together in the list: a code that comes back after another
        // group is counted as a new kind, with its index starting over.
        if (group != groupCode) {
            ++kind;
            groupCode = group;
            index = -1;
        }
        // The index advances for skipped rows too, so it is the row's zero-based place within its
        // group, not its place among the packed rows. If only the third row of a group is marked,
        // its entry gets index 2.
        ++index;
        const bool marked = mark == kRowMarked;
        if (marked == packUnmarked) continue;
        // Marked rows of the group coded with a blank are employer-paid items,
        // also when no deduction group comes before them.
        const SmallInt entryKind = (!packUnmarked && group == kRowUnmarked) ? SmallInt(kItemEmployer) : kind;
        entries.push_back(entryKind);
        entries.push_back(index);
    }

    const Size bytes = Size(entries.size() * sizeof(SmallInt));
    if (existing) {
        // New entries follow the last whole entry (a remainder is no entry).
        const Size old = EntryCount(existing) * kPackedEntrySize;
        // Resizing may move the block, so *existing is read again for the copy instead of being
        // kept from before.
        SetHandleSize(existing, old + bytes);
        // When the handle cannot grow, the caller gets the old list back without the new entries;
        // the return value alone does not show this.
        if (MemError() != noErr) return existing;
        std::memcpy(*existing + old, entries.data(), std::size_t(bytes));
        return existing;
    }
    Handle fresh = nullptr;
    // PtrToHand allocates the handle and copies the entries into it, so the vector may go away
    // afterwards and the caller owns the result.
    if (PtrToHand(entries.data(), &fresh, bytes) != noErr) return nullptr;
    return fresh;
}

// ---- The one-word layout ----------------------------------------------------------------

namespace {

// One row of a conversion table: a bit position in the old word and its place in the new one. The
// default of -1 in alsoTo means there is no second target, since 0 is a valid position.
struct BitMove {
    SmallInt from;
    SmallInt to;
    SmallInt alsoTo = -1;  // a second target bit
};

// Moves the set bits of the rows from old into a new word; true for each
// row that moved is reported through moved.
LongInt MoveBits(LongInt& oldWord, const std::vector<BitMove>& rows, std::vector<bool>* moved = nullptr) {
    LongInt word = 0;
    for (const BitMove& row : rows) {
        const bool set = CARBONSUPPORT_BTST(oldWord, row.from);
        // An entry is added for unset rows as well, so moved[i] lines up with rows[i] provided the
        // vector was empty at the start.
        if (moved) moved->push_back(set);
        if (!set) continue;
        word |= Mask(row.to);
        if (row.alsoTo >= 0) word |= Mask(row.alsoTo);
        // Each moved bit is cleared, so what is left in oldWord is what no table has claimed yet.
        // It also means that a second run of the same table on the same word finds nothing and
        // returns 0.
        oldWord &= ~Mask(row.from);
    }
    return word;
}

}  // namespace

void BITCHECKER_CONVERTDEDTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord, bool socialSecurity) {
    // The old layout has a single bit 1 for both taxes, and the flag picks which one it becomes.
    // As that bit is used up, getting both results takes a separate copy of the old word for each
    // call. An old word of 0x0A, bits 1 and 3, with the flag true gives dtSocialSecurity and
    // dtState and leaves 0.
    typeWord = MoveBits(oldWord, {{0, dtFederal},
                                  {1, socialSecurity ? dtSocialSecurity : dtMedicare},
                                  {2, dtPension},
                                  {3, dtState},
                                  {4, dtLocal},
                                  {5, dtMisc},
                                  {6, dtGroup1},
                                  {7, dtGroup2},
                                  {8, dtGroup3},
                                  {28, dtFlex}});
}

void BITCHECKER_CONVERTDEDTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord) {
    // Old bit 22 covers both social security and Medicare, so it fans out to bits 1 and 2, while
    // bit 26 lands on the employer-paid bit 31. These source bits do not overlap those of the type
    // table, so the two conversions can run in either order on one word.
    exemptWord = MoveBits(oldWord, {{21, 0}, {22, 1, 2}, {23, 6}, {24, 3}, {25, 4}, {26, 31}});
}

void BITCHECKER_CONVERTCONTTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord, bool socialSecurity) {
    // An old word of 0x22, bits 1 and 5, with the flag false becomes 0x84, bits 2 and 7, and the
    // old word is left at 0.
    typeWord = MoveBits(oldWord, {{0, 0}, {1, SmallInt(socialSecurity ? 1 : 2)}, {2, 6}, {3, 3}, {4, 5}, {5, 7}, {6, 8}});
}

void BITCHECKER_CONVERTCONTTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord) {
    (void)oldWord;
    // Contributions get an empty exemption word whatever the old word holds, and the old word
    // keeps its bits, unlike in the other conversions.
    exemptWord = 0;
}

void BITCHECKER_CONVERTINCTOTYPEFLAGS(LongInt& typeWord, LongInt& oldWord) {
    const std::vector<BitMove> rows = {{0, 0}, {1, 1}, {2, 2},  {3, 3},   {4, 4},   {5, 5},   {6, 7},
                                       {7, 8}, {8, 9}, {11, 6}, {16, 10}, {17, 11}, {18, 13}, {19, 14}};
    std::vector<bool> moved;
    // The moved flags are needed because MoveBits has already cleared the source bits by the time
    // the differentials are checked. Bit 10 is not a source in either income table, so the mark
    // set below stays in oldWord. An old word of 0x40 gives a type word of 0x80 and leaves oldWord
    // at 0x400.
    typeWord = MoveBits(oldWord, rows, &moved);
    // A shift differential is computed by the normal method.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (moved[i] && (rows[i].from == 6 || rows[i].from == 7 || rows[i].from == 8 || rows[i].from == 16))
            oldWord |= Mask(10);
}

void BITCHECKER_CONVERTINCTOEXEMPTFLAGS(LongInt& exemptWord, LongInt& oldWord) {
    // Bits 22 and 23 together, 0x00C00000, become bits 1, 2 and 6, which is 0x46. No source bit
    // here is used by the income type table, so either conversion may come first.
    exemptWord = MoveBits(oldWord,
                          {{21, 0}, {22, 1, 2}, {23, 6}, {24, 3}, {25, 4}, {26, 5}, {27, 12}, {28, 13}, {29, 14}, {30, 31}});
}
