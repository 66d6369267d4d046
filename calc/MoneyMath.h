// Exact money arithmetic. Amounts, rates, percents and hours are held as
// binary Doubles in dollars, hours and percents, and a Double such as 1.005
// is slightly below or above the decimal that was typed; multiplying them and
// rounding the result to the cent then goes wrong at a half cent about once
// in a thousand times. These routines take each Double as the decimal it
// stands for (its shortest round-trip form, which is what was typed or
// stored), form products and quotients in integers and round the result to
// the cent once, halves away from zero (the program's rounding rule, as
// UTILITIES_ROUND).
#pragma once

#include <cstdint>

#include "platform/MacTypes.h"

namespace money {

__extension__ typedef __int128 Wide;

// A decimal number digits × 10^exponent; exact is false when it could not be
// held (not finite, or an intermediate result overflowed), and approx then
// carries the value as a Double.
struct Decimal {
    Wide digits = 0;
    int exponent = 0;
    bool exact = true;
    double approx = 0.0;
};

// The decimal a Double stands for.
Decimal DecimalOf(double value);
// An integer count of units of 10^exponent (cents: exponent -2; thousandths: -3).
Decimal DecimalOf(int64_t units, int exponent);
Decimal Times(const Decimal& a, const Decimal& b);
Decimal Plus(const Decimal& a, const Decimal& b);
// value × 10^places.
Decimal Shifted(const Decimal& value, int places);

// The value in cents, rounded half away from zero; held to the LongInt range.
LongInt CentsOf(const Decimal& value);
// The cents of a Double of dollars, rounded once from its decimal.
LongInt CentsOf(double dollars);
// As CentsOf, in 64 bits (held to the int64_t range): for sums and yearly
// figures that may pass what a LongInt holds.
int64_t WideCentsOf(const Decimal& value);
int64_t WideCentsOf(double dollars);
// The cents of a × b × 10^places, rounded once.
LongInt ProductCents(double a, double b, int places = 0);
// The cents of a ÷ b × 10^places, rounded once; 0 when b is 0.
LongInt QuotientCents(double a, double b, int places = 0);
// numerator ÷ denominator rounded half away from zero (denominator not 0).
int64_t RoundedQuotient(Wide numerator, Wide denominator);

// The value rounded once to `places` decimals (0 to 18), halves away from
// zero; an inexact value is rounded as a Double.
Decimal RoundedTo(const Decimal& value, int places);
// The Double nearest to a decimal.
double ToDouble(const Decimal& value);
// The tax engines' one step of arithmetic: a op b (op '+', '-', '*' or '/';
// anything divided by 0 gives 0), a and b taken as the decimals they stand
// for, the exact result rounded once to `places` decimals, halves away from
// zero; returned as the Double nearest to that decimal.
double RoundedStep(double a, char op, double b, int places);
// The decimal a Double stands for, rounded to `places` decimals as above.
double RoundedValue(double value, int places);

// Cents held to the LongInt range: for a running figure kept in a LongInt
// whose check is refused when it passes the range (as the check's net pay).
inline LongInt HeldCents(int64_t cents) {
    return LongInt(cents < INT32_MIN ? INT32_MIN : cents > INT32_MAX ? INT32_MAX : cents);
}

// Dollars of a count of cents (exact for every LongInt).
inline double Dollars(LongInt cents) { return double(cents) / 100.0; }

}  // namespace money
