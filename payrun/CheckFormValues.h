// The values a check form shows, shared by the routines that fill and draw
// its fields: amounts, hours and dates as text, the decorated amounts of the
// check, the sums and rate of a check line, and records copied out of handles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/MacTypes.h"
#include "platform/Memory.h"

struct YTDRecord;

namespace checkform {

// v held to the range of a LongInt.
LongInt Clamped(int64_t v);
// A value with implied decimals as text (UTILITIES_DOLLARTOSTRING), held to a LongInt first.
Str255 Fixed(int64_t value, SmallInt decimals);
// Cents as text with two decimals.
inline Str255 Money(int64_t cents) { return Fixed(cents, 2); }
// Thousandths of an hour as text with three decimals.
inline Str255 Hours(int64_t thousandths) { return Fixed(thousandths, 3); }
// A date in the short form (UTILITIES_DATESTRINGWRAPPER, form 0).
Str255 ShortDate(LongWord seconds);

// The amount in figures and the amount in words with the texts the item-name
// defaults put before and after them (none while no defaults are loaded).
Str255 AmountInFigures(const Str255& figures);
Str255 AmountInWords(const Str255& words);

// A check line's total amount (cents) and total hours (thousandths): its
// base-rate part and both differential parts.
int64_t TotalAmount(const YTDRecord& r);
int64_t TotalHours(const YTDRecord& r);
// The rate of an amount over hours, cents per hour; 0 for no hours.
int64_t RateOf(int64_t cents, int64_t thousandths);
// The type word marks an item paid by the hour or the unit (hourly, shift
// differentials 1 to 4, per unit, per other unit).
bool PaidByHourOrUnit(LongInt typeWord);

// The record at the start of a handle; fields past the handle's end read as
// zero. False (record cleared) for a nil or purged handle.
template <typename T>
bool CopyOfHandle(Handle h, T& record) {
    record = T{};
    if (!h || !*h) return false;
    const Size n = std::min<Size>(GetHandleSize(h), Size(sizeof(T)));
    if (n > 0) std::memcpy(&record, *h, std::size_t(n));
    return true;
}

}  // namespace checkform
