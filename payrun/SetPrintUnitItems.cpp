// Check-form variables of the check's items (classes 5, 6, 7, 9, 10 and 18)
// and accumulator fields.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/NewTypes.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormValues.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

// Item classes.
enum : SmallInt {
    kClassIncome = 5,
    kClassDeduction = 6,
    kClassEmployer = 7,
    kClassGeneral = 9,
    kClassDeductionGroup = 10,
    kClassEmployerGroup = 18,
};
// Option bits of a part-total field (kind 0).
enum : SmallInt { kPartHours2 = 0, kPartAmount2 = 1, kPartHours3 = 5, kPartAmount3 = 6 };
// The bit of a left-out line's employee flag word that deduction group 10 tests.
constexpr SmallInt kIgnoredGroup10Bit = 28;
constexpr int kDeductionGroups = 15;
constexpr int kEmployerGroups = 12;

using checkform::Fixed;
using checkform::RateOf;
using checkform::TotalAmount;
using checkform::TotalHours;

bool Bit(LongInt word, int bit) { return bit >= 0 && bit <= 31 && CARBONSUPPORT_BTST(word, SmallInt(bit)); }

bool IsItemClass(SmallInt group) {
    return group == kClassIncome || group == kClassDeduction || group == kClassEmployer;
}

// Whether a line of the check (or, ignored, a line left out of it) belongs
// to an item field of class group and variable number variable.
bool Belongs(const YTDRecinMem& line, SmallInt group, LongInt variable, bool ignored) {
    const YTDRecord& r = line.rec;
    switch (group) {
    case kClassIncome:
        return (r.kind == ytdIncome || (r.kind >= 4 && r.kind <= 7)) && r.item == variable - 1;
    case kClassDeduction:
        return r.kind == ytdDeduction && r.item == variable - 1;
    case kClassEmployer:
        return r.kind == ytdEmployer && r.item == variable - 1;
    case kClassGeneral:
        return r.kind == ytdGeneral && r.item == variable;
    case kClassDeductionGroup:
        // The groups are 1 to 15; any other variable names no type and
        // matches no line.
        if (r.kind != ytdDeduction || variable < 1 || variable > kDeductionGroups) return false;
        if (ignored) return Bit(r.empFlags, variable == 10 ? kIgnoredGroup10Bit : int(variable - 1));
        return Bit(r.typeWord, SETPRINTUNIT_REMAPTYPES(SmallInt(variable), ytdDeduction));
    case kClassEmployerGroup:
        // The employer types 1 to 12 are the bits 0 to 11 of the item's type
        // word, as the free-form reports read them.
        return r.kind == ytdEmployer && variable >= 1 && variable <= kEmployerGroups && Bit(r.typeWord, int(variable - 1));
    default:
        return false;
    }
}

// The deduction's year-to-date amount from the pay history: the rows of
// deduction item itemIndex of every posted check of the payroll year.
int64_t DeductionHistory(LongInt itemIndex) {
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
    int64_t sum = 0;
    for (const setprintunit::PostedCheck& check :
         setprintunit::ReadPayHistory(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), folder)) {
        if (!UTILITIES_DATEINYTD(check.index.postingDate)) continue;
        for (const YTDRecord& row : check.rows)
            if (row.kind == ytdDeduction && row.item == itemIndex) sum += row.amount;
    }
    return sum;
}

// The employee's year-to-date total of a built-in pay line before this check.
bool GeneralYTD(LongInt code, int64_t& v) {
    switch (code) {
    case ytdCodeRegular: v = NEWTYPES_GENYTD; return true;
    case ytdCodeOvertime: v = NEWTYPES_GENOTYTD; return true;
    case ytdCodeDoubleOvertime: v = NEWTYPES_GENDOTYTD; return true;
    case ytdCodeCommission: v = NEWTYPES_GENCOMMYTD; return true;
    case ytdCodeBonus: v = NEWTYPES_GENBONYTD; return true;
    case ytdCodeEICPayment: v = NEWTYPES_EICPAYMENTYTD; return true;
    default: return false;
    }
}

bool AllDigits(const Str255& text) {
    for (char c : text.bytes())
        if (c < '0' || c > '9') return false;
    return true;
}

// The formula of an accumulator field: the one the layout reader loaded for it
// when its value text is digits only (an empty text counts), else the formula
// written out in its value and answer texts.
AccumulatorRec FormulaOf(const TemplateNode& node) {
    AccumulatorRec formula{};
    const Str255 reference(node.rec.nameText);
    if (AllDigits(reference)) {
        Handle h = node.formula;
        if (h && *h) {
            const Size n = std::min<Size>(GetHandleSize(h), Size(sizeof formula));
            if (n > 0) std::memcpy(&formula, *h, std::size_t(n));
        }
        return formula;
    }
    CombArr terms{};
    UTILITIES_CONVERTCOMBARR(reference + node.rec.valueText, terms);
    static_assert(sizeof terms == sizeof formula);
    std::memcpy(&formula, &terms, sizeof formula);
    return formula;
}

// What one accumulator term adds for one line: amount and hours are the
// line's (totals or base figures by the pass).
struct AccumulatorSum {
    int64_t sum = 0;
    bool hours = false;    // an hours term was met: 3 decimals
    bool kindHours = false;  // the field becomes an hours field (kind 3)
    bool inYTD = false;    // the posting date lies in the payroll year
    bool inFYTD = false;   // ... in the fiscal year to date

    void add(SmallInt termKind, const YTDRecinMem& line, int64_t amount, int64_t hrs) {
        switch (termKind) {
        case kTemplateCurrent:
            sum += amount;
            break;
        case kTemplateYTD:
            sum += line.ytdAmount + (inYTD ? amount : 0);
            break;
        case kTemplateHours:
            sum += hrs;
            hours = kindHours = true;
            break;
        case kTemplateFYTD:
            sum += line.fytdAmount + (inFYTD ? amount : 0);
            break;
        case 10:
            sum += line.ytdHours + (inYTD ? hrs : 0);
            hours = true;
            break;
        case 11:
            sum += line.fytdHours + (inFYTD ? hrs : 0);
            hours = true;
            break;
        default:
            break;
        }
    }
};

}  // namespace

bool SETPRINTUNIT_NOTHOURLY(YTDRecInMemHndl line) {
    if (!line || !*line) return true;
    return !checkform::PaidByHourOrUnit((**line).itemTypeWord);
}

void SETPRINTUNIT_RETURNVAR(TemplateHndl field) {
    if (!field || !*field) return;
    const TemplateRec rec = (**field).rec;
    const SmallInt group = rec.group;
    const SmallInt kind = rec.kind;
    const LongInt variable = rec.itemNumber;
    int64_t v = 0;
    bool historyFallback = group == kClassDeduction && kind == kTemplateYTD;
    const bool generalYTD = group == kClassGeneral && kind == kTemplateYTD && !GLOBALVARIABLES_IMREPRINTINGACHECK;
    const bool itemClass = IsItemClass(group);

    // The check's lines, then the lines left out of it.
    for (const bool ignored : {false, true}) {
        for (YTDRecInMemHndl h = ignored ? GLOBALVARIABLES_G_IGNOREDFIRSTYTD : GLOBALVARIABLES_FIRSTYTD; h;
             h = (**h).next) {
            const YTDRecinMem& line = **h;
            if (!Belongs(line, group, variable, ignored)) continue;
            const YTDRecord& r = line.rec;
            const int64_t cur = TotalAmount(r);
            const int64_t hrs = TotalHours(r);
            if (itemClass) historyFallback = false;
            switch (kind) {
            case kTemplatePartTotal:
                if (!itemClass) break;
                if (Bit(rec.options, kPartHours2)) v += r.hours2;
                if (Bit(rec.options, kPartAmount2)) v += r.amount2;
                if (Bit(rec.options, kPartHours3)) v += r.hours3;
                if (Bit(rec.options, kPartAmount3)) v += r.amount3;
                break;
            case kTemplateCurrent:
                v += itemClass ? int64_t(r.amount) : cur;
                break;
            case kTemplateYTD:
                v += line.ytdAmount;
                break;
            case kTemplateHours:
                v += itemClass ? int64_t(r.hours) : hrs;
                break;
            case kTemplateFYTD:
                v += line.fytdAmount;
                break;
            case 9:
                // A salaried line (or one without hours) shows its amount.
                v = r.hours == 0 || hrs == 0 || SETPRINTUNIT_NOTHOURLY(h) ? cur : RateOf(cur, hrs);
                break;
            case 10:
                v += line.ytdHours + hrs;
                break;
            case 11:
            case 14:
                v += line.fytdHours + hrs;
                break;
            case 13:
                v += int64_t(line.fytdHours) + r.rate;
                break;
            default:
                break;
            }
        }
    }
    if (historyFallback) v += DeductionHistory(variable - 1);
    if (generalYTD) GeneralYTD(variable, v);

    const bool partHours = Bit(rec.options, kPartHours2) || Bit(rec.options, kPartHours3);
    const bool threeDecimals =
        kind == kTemplateHours || kind == 10 || kind == 11 || (kind == kTemplatePartTotal && partHours);
    (**field).rec.nameText = PStr<50>(Fixed(v, threeDecimals ? 3 : 2));
}

void SETPRINTUNIT_FIGACCUM(TemplateHndl field) {
    if (!field || !*field) return;
    const AccumulatorRec formula = FormulaOf(**field);
    const LongWord postingDate = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    AccumulatorSum acc;
    acc.inYTD = UTILITIES_DATEINYTD(postingDate);
    acc.inFYTD = UTILITIES_DATEINFYTD(postingDate);

    // Terms of single items, up to the first term without a class: each line
    // of the item adds its totals.
    for (int i = 0; i < kCombTerms && formula.termGroup[i] != 0; ++i) {
        const SmallInt group = formula.termGroup[i];
        if (group == kClassDeductionGroup || group == kClassEmployerGroup) continue;
        const SmallInt item = formula.termItem[i];
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            const YTDRecinMem& line = **h;
            const YTDRecord& r = line.rec;
            const bool match = group == kClassGeneral ? r.kind == ytdGeneral && r.item == item
                                                      : r.kind == group - 4 && r.item == item - 1;
            if (match) acc.add(formula.termKind[i], line, TotalAmount(r), TotalHours(r));
        }
    }
    // Terms of deduction and employer groups, anywhere in the formula: each
    // line of the group adds its base figures.
    for (int i = 0; i < kCombTerms; ++i) {
        const SmallInt group = formula.termGroup[i];
        if (group != kClassDeductionGroup && group != kClassEmployerGroup) continue;
        const SmallInt lineKind = group == kClassDeductionGroup ? ytdDeduction : ytdEmployer;
        const SmallInt bit = SETPRINTUNIT_REMAPTYPES(formula.termItem[i], lineKind);
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            const YTDRecinMem& line = **h;
            const YTDRecord& r = line.rec;
            if (r.kind == lineKind && Bit(r.typeWord, bit)) acc.add(formula.termKind[i], line, r.amount, r.hours);
        }
    }
    if (acc.kindHours) (**field).rec.kind = kTemplateHours;
    (**field).rec.nameText = PStr<50>(Fixed(acc.sum, acc.hours ? 3 : 2));
}
