#include "payrun/CheckFormValues.h"

#include <iterator>
#include <limits>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "payrun/SetPrintUnit.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace checkform {

namespace {

// Income type-word bits of an item paid by the hour or the unit: hourly,
// shift differentials 1 to 4, per unit, per other unit.
constexpr SmallInt kHourlyTypeBits[] = {1, 7, 8, 9, 10, 13, 14};

bool AccDefsLoaded() {
    return GLOBALVARIABLES_THEACCDEFS && *GLOBALVARIABLES_THEACCDEFS &&
           GetHandleSize(GLOBALVARIABLES_THEACCDEFS) >= Size(sizeof(AccDefsRec));
}

}  // namespace

LongInt Clamped(int64_t v) {
    return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

Str255 Fixed(int64_t value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}

Str255 ShortDate(LongWord seconds) { return utilities::ShortDateText(seconds); }

Str255 AmountInFigures(const Str255& figures) {
    if (!AccDefsLoaded()) return figures;
    Str255 text(TheAccDefs().fillText1);
    text += figures;
    text += TheAccDefs().fillText2;
    return text;
}

Str255 AmountInWords(const Str255& words) {
    if (!AccDefsLoaded()) return words;
    Str255 text(TheAccDefs().beforeAmount);
    text += words;
    text += TheAccDefs().afterAmount;
    return text;
}

int64_t TotalAmount(const YTDRecord& r) { return int64_t(r.amount) + r.amount2 + r.amount3; }
int64_t TotalHours(const YTDRecord& r) { return int64_t(r.hours) + r.hours2 + r.hours3; }

int64_t RateOf(int64_t cents, int64_t thousandths) {
    if (thousandths == 0) return 0;
    return UTILITIES_ROUND(100.0 * (double(cents) / 100.0) / (double(thousandths) / 1000.0));
}

bool PaidByHourOrUnit(LongInt typeWord) {
    return std::any_of(std::begin(kHourlyTypeBits), std::end(kHourlyTypeBits),
                       [&](SmallInt bit) { return CARBONSUPPORT_BTST(typeWord, bit); });
}

}  // namespace checkform
