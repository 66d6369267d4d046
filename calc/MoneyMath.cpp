#include "calc/MoneyMath.h"

#include <algorithm>
#include <charconv>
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

Decimal Inexact(double approx) {
    Decimal d;
    d.exact = false;
    d.approx = approx;
    return d;
}

// value × 10^places in the wide integer; false on overflow.
bool Scale(Wide value, int places, Wide& out) {
    if (places < 0 || places > kMaxPower) return false;
    return !__builtin_mul_overflow(value, PowerOfTen(places), &out);
}

LongInt HeldToLongInt(Wide v) {
    if (v > Wide(std::numeric_limits<LongInt>::max())) return std::numeric_limits<LongInt>::max();
    if (v < Wide(std::numeric_limits<LongInt>::min())) return std::numeric_limits<LongInt>::min();
    return LongInt(v);
}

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

Decimal Shifted(const Decimal& value, int places) {
    Decimal d = value;
    d.exponent += places;
    d.approx = value.approx * std::pow(10.0, places);
    return d;
}

LongInt CentsOf(const Decimal& value) {
    if (!value.exact) return UTILITIES_ROUND(100.0 * value.approx);
    const int places = value.exponent + 2;
    if (places >= 0) {
        Wide scaled = 0;
        if (!Scale(value.digits, places, scaled))
            return value.digits == 0 ? 0 : value.digits > 0 ? std::numeric_limits<LongInt>::max()
                                                           : std::numeric_limits<LongInt>::min();
        return HeldToLongInt(scaled);
    }
    if (-places > kMaxPower) return 0;  // far below half a cent
    return HeldToLongInt(RoundedWideQuotient(value.digits, PowerOfTen(-places)));
}

LongInt CentsOf(double dollars) { return CentsOf(DecimalOf(dollars)); }

LongInt ProductCents(double a, double b, int places) {
    return CentsOf(Shifted(Times(DecimalOf(a), DecimalOf(b)), places));
}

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
    const Wide q = RoundedWideQuotient(numerator, denominator);
    if (q > Wide(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (q < Wide(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    return int64_t(q);
}

}  // namespace money
