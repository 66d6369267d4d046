// The older wage routines of the older whole-check calculator: the older wage
// base of an item, its bonus variants, and the small tests of the older
// calculation. The live wage rules are in SetPrintUnit.cpp.
//
// The older base counts the check's pay lines (kinds 1, 4, 5 and 8), leaves
// out the lines exempt from the item, takes off the miscellaneous deductions
// that shelter it, then applies the item's threshold (method bit 29, with 30
// and 31) and its wage limit (bits 17 with 30). Sums are kept in cents; the
// limit and the wages already counted are taken to the cent, never rounded
// to whole dollars and never cut below the cent a stored dollar value holds.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

// Method bits read by the older routines.
enum : SmallInt {
    kOlderFederalPercentBit = 12,  // a percent of the federal income tax
    kOlderStatePercentBit = 13,    // a percent of the state income tax
    kOlderPerHourBit = 16,         // deductions: hours count instead of amounts
    kOlderLimitBit = 17,           // with kOlderWageBaseBit: a limit on the wages
    kOlderYearlyLimitBit = 18,     // the limit is for the year; extra holds the wages counted
    kOlderNoHoursBit1 = 18,        // on an income line: its hours do not count per hour
    kOlderNoHoursBit2 = 19,
    kOlderExemptBitBase = 21,        // + the deduction's type bit: a line exempt from that type
    kOlderEmployerMiscBit = 26,      // employer items: keep the miscellaneous deductions in the wages
                                     // (on a deduction line: it shelters employer items)
    kOlderEmployerAllLinesBit = 27,  // employer items: every pay line counts
    kOlderThresholdBit = 29,         // only the wages above limit count
    kOlderWageBaseBit = 30,          // with 29: the threshold is for the year; with 17: a wage limit;
                                     // on a line: left out of employer wages
    kOlderWholeWagesBit = 31,        // with 29: all the wages count once the threshold is passed
    kOlderBonusLineBit = 3,          // on an income line's method word: a bonus
};

// Exemption bits of a line, per tax of the item.
enum : SmallInt {
    kExemptFederal = 0,
    kExemptSocialSecurity = 1,
    kExemptMedicare = 2,
    kExemptState = 3,
    kExemptLocal = 4,
    kExemptPension = 6,
};

// One bit of a word; a bit number outside the word is never set.
bool Bit(LongInt word, int bit) { return bit >= 0 && bit <= 31 && CARBONSUPPORT_BTST(word, SmallInt(bit)); }

int64_t LineTotal(const YTDRecord& row) { return int64_t(row.amount) + row.amount2 + row.amount3; }

bool IsPayLine(SmallInt kind) {
    return kind == ytdIncome || kind == ytdIncomeNotPaid || kind == 5 || kind == ytdGeneral;
}

// A bonus line: the built-in bonus line, or an income line marked bonus in its method word.
bool IsBonusLine(const YTDRecinMem& line) {
    const SmallInt kind = line.rec.kind;
    const SmallInt item = line.rec.item;
    if (kind == ytdGeneral) return item == ytdCodeBonus;
    return (kind == ytdIncome || kind == ytdIncomeNotPaid || kind == 5) && Bit(line.itemMethodWord, kOlderBonusLineBit);
}

LongInt ClampToLongInt(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

// The deduction line is exempt from the item's tax.
bool LineExemptFromItemTax(LongInt itemType, LongInt lineExemption) {
    return (BITCHECKER_DEDISFEDERAL(itemType) && Bit(lineExemption, kExemptFederal)) ||
           (BITCHECKER_DEDISSS(itemType) && Bit(lineExemption, kExemptSocialSecurity)) ||
           (BITCHECKER_DEDISMEDICARE(itemType) && Bit(lineExemption, kExemptMedicare)) ||
           (BITCHECKER_DEDISPENSION(itemType) && Bit(lineExemption, kExemptPension)) ||
           (BITCHECKER_DEDISSTATE(itemType) && Bit(lineExemption, kExemptState)) ||
           (BITCHECKER_DEDISLOCAL(itemType) && Bit(lineExemption, kExemptLocal));
}

// The miscellaneous deduction types: miscellaneous, pension, flex plan, user groups 1-3.
bool IsMiscType(LongInt typeWord, bool withPension) {
    return BITCHECKER_DEDISMISC(typeWord) || (withPension && BITCHECKER_DEDISPENSION(typeWord)) ||
           BITCHECKER_DEDISFLEX(typeWord) || BITCHECKER_DEDISSG1(typeWord) || BITCHECKER_DEDISSG2(typeWord) ||
           BITCHECKER_DEDISSG3(typeWord);
}

bool IsMiscItem(RecInMemHndl item, bool withPension) {
    if (!item) return false;
    const LongInt type = (**item).rec.typeWord;
    const LongInt mw = (**item).rec.methodWord;
    return IsMiscType(type, withPension) && !Bit(mw, kOlderFederalPercentBit) && !Bit(mw, kOlderStatePercentBit);
}

// What SETPRINTUNIT_SPECGETWAGES adds to the older base.
struct SpecialChoices {
    bool lessBonus = false;
    bool onlyBonus = false;
    bool dropOtherStates = false;
};

// The older wage base of the item, cents, never negative.
LongInt OlderWageBase(RecInMemHndl item, const SpecialChoices& choices) {
    const RecInMem& it = **item;
    const SmallInt kind = it.rec.kind;
    const LongInt mw = it.rec.methodWord;
    const LongInt type = it.rec.typeWord;
    const bool deduction = kind == kItemDeduction;
    const bool employer = kind == kItemEmployer;
    const bool perHour = deduction && Bit(mw, kOlderPerHourBit);
    const SmallInt typeBit = deduction ? BITCHECKER_RETURNDEDTYPEBIT(type) : kNoBitSet;
    // No type bit: no line is exempt by its method word.
    const int exemptBit = typeBit == kNoBitSet ? -1 : kOlderExemptBitBase + typeBit;
    const bool dropOtherStates = choices.dropOtherStates && deduction && BITCHECKER_DEDISSTATE(type);
    const bool onlyBonus = choices.onlyBonus && !deduction;

    int64_t sum = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& line = **h;
        const YTDRecord& row = line.rec;
        if (!IsPayLine(row.kind)) continue;
        if (deduction && Bit(line.itemMethodWord, exemptBit)) continue;
        if (employer && !Bit(mw, kOlderEmployerAllLinesBit) && Bit(line.itemMethodWord, kOlderWageBaseBit)) continue;
        if (dropOtherStates && SETPRINTUNIT_NOTTHEAPPLICABLESTATE(item, h)) continue;
        const bool bonus = IsBonusLine(line);
        if (onlyBonus && !bonus) continue;
        if (choices.lessBonus && bonus) continue;
        if (perHour) {
            if (Bit(row.empFlags, kOlderNoHoursBit1) || Bit(row.empFlags, kOlderNoHoursBit2)) continue;
            // Hundredths of an hour stand for cents.
            sum += (int64_t(row.hours) + row.hours2 + row.hours3) / 10;
        } else {
            sum += LineTotal(row);
        }
    }

    // The miscellaneous deductions that shelter the item.
    const bool takeOffForDeduction = deduction && !SETPRINTUNIT_ISMISC2(item);
    const bool takeOffForEmployer = employer && !Bit(mw, kOlderEmployerMiscBit);
    if (takeOffForDeduction || takeOffForEmployer) {
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            const YTDRecinMem& line = **h;
            const YTDRecord& row = line.rec;
            if (row.kind != ytdDeduction || !SETPRINTUNIT_ISMISC(h)) continue;
            if (takeOffForDeduction && LineExemptFromItemTax(type, row.exemption))
                sum -= perHour ? row.hours : row.amount;
            else if (takeOffForEmployer && Bit(line.itemMethodWord, kOlderEmployerMiscBit))
                sum -= row.amount;
        }
    }

    // The older threshold: only the wages above the limit count.
    if (Bit(mw, kOlderThresholdBit)) {
        const int64_t threshold = UTILITIES_ROUND(100.0 * it.rec.limitOrFactor);
        const bool whole = Bit(mw, kOlderWholeWagesBit);
        if (Bit(mw, kOlderWageBaseBit)) {
            // Against the year's income to date plus this check.
            int64_t toDate = 0;
            for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
                const YTDRecinMem& line = **h;
                if (IsPayLine(line.rec.kind) && !BITCHECKER_INCISANYREIMBURSEMENT(line.rec.typeWord))
                    toDate += line.ytdAmount;
            }
            const int64_t total = toDate + sum;
            if (total <= threshold)
                sum = 0;
            else if (!whole)
                sum = std::min(sum, total - threshold);
        } else if (sum <= threshold) {
            sum = 0;
        } else if (!whole) {
            sum -= threshold;
        }
    }

    // The wage limit, per check or (bit 18) for the year, to the cent.
    sum = LimitItemWages(it, sum);
    return sum < 0 ? 0 : ClampToLongInt(sum);
}

}  // namespace

double SETPRINTUNIT_GETWAGES(RecInMemHndl item) {
    if (!item) return 0.0;
    return OlderWageBase(item, SpecialChoices{}) / 100.0;
}

double SETPRINTUNIT_SPECGETWAGES(RecInMemHndl item, bool lessBonus, bool onlyBonus) {
    if (!item) return 0.0;
    return OlderWageBase(item, SpecialChoices{lessBonus, onlyBonus, true}) / 100.0;
}

double SETPRINTUNIT_GETBONUSWAGES() {
    int64_t sum = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        if (IsBonusLine(**h)) sum += LineTotal((**h).rec);
    return double(sum) / 100.0;
}

bool SETPRINTUNIT_V11THISISEXEMPT(RecInMemHndl item, YTDRecInMemHndl line) {
    if (!item || !line) return false;
    const LongInt exemption = (**line).rec.exemption;
    if ((**item).rec.kind == kItemEmployer) return Bit(exemption, kExemptEmployerBit);
    const LongInt taxTypes =
        (1 << dtFederal) | (1 << dtSocialSecurity) | (1 << dtMedicare) | (1 << dtState) | (1 << dtLocal);
    return ((**item).rec.typeWord & exemption & taxTypes) != 0;
}

bool SETPRINTUNIT_ISMISC(YTDRecInMemHndl line) { return line && IsMiscType((**line).itemTypeWord, true); }

bool SETPRINTUNIT_ISMISC2(RecInMemHndl item) { return IsMiscItem(item, true); }

bool SETPRINTUNIT_ISMISC3(RecInMemHndl item) { return IsMiscItem(item, false); }

bool SETPRINTUNIT_NOTTHEAPPLICABLESTATE(RecInMemHndl item, YTDRecInMemHndl line) {
    if (!line) return false;
    const RecInMemHndl linked = (**line).linkedItem;
    return linked != nullptr && linked != item;
}
