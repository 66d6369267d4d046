/*
 * Does money arithmetic on decimal digits instead of binary fractions. A double is turned into its
 * shortest decimal text, held as a wide integer and a power of ten, and then multiplied, added or
 * divided with one rounding at the end, halves away from zero. So 1.005 dollars gives 101 cents,
 * although the double lies slightly below 1.005. Where a value is not finite or the wide integer
 * would overflow, the work goes on with a double approximation instead. Results too large for
 * their integer type stop at its limits.
 */
#include "calc/MoneyMath.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "ui/Utilities.h"

namespace money {

namespace {

constexpr int kMaxPower = 38;  // 10^38 still fits the wide integer

// 10^n for 0 <= n <= 38.
Wide PowerOfTen(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

Wide Magnitude(Wide v) { return v < 0 ? -v : v; }

// Only approx is meaningful in such a value, so callers must test exact before they read digits or
// exponent.
Decimal Inexact(double approx) {
    Decimal d;
    d.exact = false;
    d.approx = approx;
    return d;
}

// value × 10^places in the wide integer; false on overflow.
bool Scale(Wide value, int places, Wide& out) {
    // The range check must come first, since PowerOfTen would overflow beyond 38.
    if (places < 0 || places > kMaxPower) return false;
    return !__builtin_mul_overflow(value, PowerOfTen(places), &out);
}

LongInt HeldToLongInt(Wide v) {
    if (v > Wide(std::numeric_limits<LongInt>::max())) return std::numeric_limits<LongInt>::max();
    if (v < Wide(std::numeric_limits<LongInt>::min())) return std::numeric_limits<LongInt>::min();
    return LongInt(v);
}

int64_t HeldToInt64(Wide v) {
    if (v > Wide(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (v < Wide(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

// The denominator must not be zero. The half test compares r with the rest of the divisor, because
// doubling r could overflow. For -7 / 2, q is -3 and r is 1, which gives -4. The sign comes from
// the operands, as q may be 0: -1 / 2 gives -1.
Wide RoundedWideQuotient(Wide numerator, Wide denominator) {
    Wide q = numerator / denominator;
    const Wide r = Magnitude(numerator % denominator);
    // A remainder of half the divisor or more goes away from zero.
    if (r >= Magnitude(denominator) - r) q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return q;
}

}  // namespace

Decimal DecimalOf(double value) {
    if (!std::isfinite(value)) return Inexact(value);
    char buf[64];
    const std::to_chars_result written = std::to_chars(buf, buf + sizeof buf, value);
    if (written.ec != std::errc()) return Inexact(value);
    Decimal d;
    d.approx = value;
    const char* p = buf;
    const char* end = written.ptr;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        d.digits = d.digits * 10 + (*p - '0');  // at most 17 significant digits
        if (afterPoint) --d.exponent;
    }
    if (p < end && *p == 'e') {
        int e = 0;
        const char* from = p + 1;
        // from_chars takes a minus sign but not a plus sign, so the plus is stepped over.
        if (from < end && *from == '+') ++from;
        std::from_chars(from, end, e);
        d.exponent += e;
    }
    if (negative) d.digits = -d.digits;
    return d;
}

Decimal DecimalOf(int64_t units, int exponent) {
    Decimal d;
    d.digits = units;
    d.exponent = exponent;
    d.approx = double(units) * std::pow(10.0, exponent);
    return d;
}

Decimal Times(const Decimal& a, const Decimal& b) {
    const double approx = a.approx * b.approx;
    if (!a.exact || !b.exact) return Inexact(approx);
    Decimal d;
    d.approx = approx;
    if (__builtin_mul_overflow(a.digits, b.digits, &d.digits)) return Inexact(approx);
    d.exponent = a.exponent + b.exponent;
    return d;
}

// Both values are brought to the lower exponent before adding: for 1.5 + 0.25, 15 is scaled to
// 150, and 150 + 25 gives 175 with exponent -2.
Decimal Plus(const Decimal& a, const Decimal& b) {
    const double approx = a.approx + b.approx;
    if (!a.exact || !b.exact) return Inexact(approx);
    const int exponent = std::min(a.exponent, b.exponent);
    Wide x = 0, y = 0;
    if (!Scale(a.digits, a.exponent - exponent, x) || !Scale(b.digits, b.exponent - exponent, y)) return Inexact(approx);
    Decimal d;
    d.approx = approx;
    d.exponent = exponent;
    if (__builtin_add_overflow(x, y, &d.digits)) return Inexact(approx);
    return d;
}

// Moves the decimal point through the exponent alone, so the digits stay exact and cannot overflow
// here.
Decimal Shifted(const Decimal& value, int places) {
    Decimal d = value;
    d.exponent += places;
    d.approx = value.approx * std::pow(10.0, places);
    return d;
}

int64_t WideCentsOf(const Decimal& value) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max(), kLeast = std::numeric_limits<int64_t>::min();
    if (!value.exact) {
        if (std::isnan(value.approx)) return 0;
        const double r = std::round(100.0 * value.approx);  // halves away from zero
        // As a double this limit is 2^63, one more than the largest int64_t, so the comparison
        // must include equality; converting such a value would be undefined.
        if (r >= 9223372036854775807.0) return kMost;
        if (r <= -9223372036854775808.0) return kLeast;
        return int64_t(r);
    }
    // Cents are two places up. For 12.345 (12345, exponent -3) places is -1, so 12345 is divided
    // by 10 and rounds to 1235.
    const int places = value.exponent + 2;
    if (places >= 0) {
        Wide scaled = 0;
        // Scale also fails for zero digits with a large exponent, so zero is told apart before the
        // sign picks a limit.
        if (!Scale(value.digits, places, scaled)) return value.digits == 0 ? 0 : value.digits > 0 ? kMost : kLeast;
        return HeldToInt64(scaled);
    }
    if (-places > kMaxPower) return 0;  // far below half a cent
    return HeldToInt64(RoundedWideQuotient(value.digits, PowerOfTen(-places)));
}

int64_t WideCentsOf(double dollars) { return WideCentsOf(DecimalOf(dollars)); }

LongInt CentsOf(const Decimal& value) { return HeldToLongInt(WideCentsOf(value)); }

LongInt CentsOf(double dollars) { return CentsOf(DecimalOf(dollars)); }

LongInt ProductCents(double a, double b, int places) {
    return CentsOf(Shifted(Times(DecimalOf(a), DecimalOf(b)), places));
}

// A zero divisor gives 0. If the exact route is closed, the quotient is worked out in doubles.
LongInt QuotientCents(double a, double b, int places) {
    if (b == 0.0) return 0;
    const Decimal x = DecimalOf(a), y = DecimalOf(b);
    const auto fallback = [&] { return UTILITIES_ROUND(a / b * std::pow(10.0, places) * 100.0); };
    if (!x.exact || !y.exact || y.digits == 0) return fallback();
    // a ÷ b in cents = x.digits × 10^k ÷ y.digits.
    const int k = x.exponent + places + 2 - y.exponent;
    Wide numerator = x.digits, denominator = y.digits;
    if (k >= 0 ? !Scale(x.digits, k, numerator) : !Scale(y.digits, -k, denominator)) return fallback();
    return HeldToLongInt(RoundedWideQuotient(numerator, denominator));
}

int64_t RoundedQuotient(Wide numerator, Wide denominator) {
    return HeldToInt64(RoundedWideQuotient(numerator, denominator));
}

Decimal RoundedTo(const Decimal& value, int places) {
    const auto inexact = [&] {
        const double scale = std::pow(10.0, places);
        return Inexact(std::round(value.approx * scale) / scale);
    };
    if (!value.exact || places < 0 || places > 18) return inexact();
    Decimal d;
    d.exponent = -places;
    if (value.exponent >= -places) {
        // No decimal to drop: only the exponent changes.
        if (!Scale(value.digits, value.exponent + places, d.digits)) return inexact();
    } else {
        // Counts the digits to remove: 2.345 to two places drops one, and 2345 / 10 rounds to 235,
        // that is 2.35.
        const int drop = -places - value.exponent;
        if (drop > kMaxPower) d.digits = 0;  // far below half a unit
        else d.digits = RoundedWideQuotient(value.digits, PowerOfTen(drop));
    }
    // Set again from the rounded digits, because RoundedStep and RoundedValue return approx.
    d.approx = ToDouble(d);
    return d;
}

double ToDouble(const Decimal& value) {
    if (!value.exact) return value.approx;
    // Digits within 2^53 and a power of ten within 10^22 are both exact as
    // Doubles, so one division or product rounds once to the nearest.
    constexpr Wide kExactDigits = Wide(1) << 53;
    if (Magnitude(value.digits) < kExactDigits && value.exponent >= -22 && value.exponent <= 22) {
        const double digits = double(int64_t(value.digits));
        double power = 1.0;  // 10^|exponent|, exact
        for (int i = 0; i < std::abs(value.exponent); ++i) power *= 10.0;
        return value.exponent < 0 ? digits / power : digits * power;
    }
    // Otherwise through the text of the decimal, which strtod rounds once.
    char text[80];
    const bool negative = value.digits < 0;
    Wide m = Magnitude(value.digits);
    char digits[48];
    int n = 0;
    // Digits come out lowest first and are copied in reverse below. The test at the end lets a
    // zero value still yield one digit.
    do {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0 && n < 47);
    int at = 0;
    if (negative) text[at++] = '-';
    while (n > 0) text[at++] = digits[--n];
    at += std::snprintf(text + at, sizeof text - std::size_t(at), "e%d", value.exponent);
    return std::strtod(text, nullptr);
}

// Any operator other than plus, minus and times divides, and a zero divisor gives 0. Subtraction
// adds y times -1, so it shares the exact path of Plus.
double RoundedStep(double a, char op, double b, int places) {
    const Decimal x = DecimalOf(a), y = DecimalOf(b);
    switch (op) {
        case '+': return RoundedTo(Plus(x, y), places).approx;
        case '-': return RoundedTo(Plus(x, Times(y, DecimalOf(-1, 0))), places).approx;
        case '*': return RoundedTo(Times(x, y), places).approx;
        default: break;
    }
    if (b == 0.0) return 0.0;
    const auto inexact = [&] { return RoundedTo(Inexact(a / b), places).approx; };
    if (!x.exact || !y.exact || y.digits == 0 || places < 0 || places > 18) return inexact();
    // a ÷ b in units of 10^-places = x.digits × 10^k ÷ y.digits.
    const int k = x.exponent + places - y.exponent;
    Wide numerator = x.digits, denominator = y.digits;
    if (k >= 0 ? !Scale(x.digits, k, numerator) : !Scale(y.digits, -k, denominator)) return inexact();
    Decimal d;
    d.digits = RoundedWideQuotient(numerator, denominator);
    d.exponent = -places;
    return ToDouble(d);
}

double RoundedValue(double value, int places) { return RoundedTo(DecimalOf(value), places).approx; }

}  // namespace money
