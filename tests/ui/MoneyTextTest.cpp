// Money and numbers as text: the fixed-point and double formatters, the two
// parsers and the one rounding helper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Memory.h"
#include "ui/Utilities.h"

namespace {

// The ends of the LongInt range, 2147483647 and -2147483648. Rows that go one past an end cast to
// int64_t before adding, as in int64_t(kMax) + 1, because the sum would overflow in LongInt
// itself.
constexpr LongInt kMax = std::numeric_limits<LongInt>::max();
constexpr LongInt kMin = std::numeric_limits<LongInt>::min();

// Runs with the program defaults loaded, thousands separators switched on.
class MoneyText : public ::testing::Test {
protected:
    // The globals are reset before the defaults handle is stored, so the new block is not lost to
    // the reset. NewHandleClear zeroes the block, which leaves the pfNoThousandsSeparators bit
    // clear, and so each test starts with separators on.
    void SetUp() override {
        GLOBALVARIABLES_RESETALL();
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(Size(sizeof(DefaultBlock)));
    }
    // Also runs after SeparatorsAreWrittenWithoutDefaults, which has already disposed of the
    // handle and set it to null. Had that test left the old handle in the global, this would
    // dispose of the same block twice.
    void TearDown() override {
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
    }
    // Changes one bit and keeps the other preference flags. It needs a loaded defaults block, and
    // the setting lasts until the next call, so it has to come before the formatting it is meant
    // to affect.
    void SetNoSeparators(bool on) {
        // A reference, not a copy: the assignment below has to land in the defaults block, where
        // the formatters look for the flag.
        LongInt& flags = TheDefaults().prefFlags;
        flags = on ? (flags | (1 << pfNoThousandsSeparators)) : (flags & ~(1 << pfNoThousandsSeparators));
    }
};

// Selects the routine that Format calls. A failure message shows the choice as a number, from 0
// for General to 3 for Field.
enum class Formatter { General, ForcedSize, Three, Field };

struct FixedCase {
    Formatter formatter;
    // The value scaled by 10 to the power d, so 123456 with d = 2 stands for 1234.56. It is 64
    // bits wide because some rows go past LongInt, up to both ends of int64_t.
    int64_t amount;
    SmallInt d;
    bool noSeparators;
    const char* text;
};

std::string Format(Formatter f, int64_t amount, SmallInt d) {
    // Filled beforehand so that a formatter which writes nothing, or appends instead of replacing,
    // fails the comparison.
    Str255 text("garbage");
    switch (f) {
    // Trailing zeros depend on d: with three decimals they are dropped down to one digit (12000
    // gives 12.0, 12340 gives 12.34), while with four they stay (15000 gives 1.5000). The rows
    // expect no commas with one or five decimals, as in 1234567.8 and 1234.56789.
    case Formatter::General:
        UTILITIES_DOLLARTOSTRING(amount, text, d);
        break;
    // Keeps at least two decimals and shows the third only when it is not zero: with d = 3, 1500
    // gives 1.50 and 1125 gives 1.125.
    case Formatter::ForcedSize:
        UTILITIES_DOLLARTOSTRINGFORCEDSIZE(amount, text, d);
        break;
    // Cuts the third decimal off instead of rounding it: 1129 with d = 3 gives 1.12, not 1.13, and
    // a negative amount is cut toward zero, so -1234129 gives -1,234.12.
    case Formatter::Three:
        UTILITIES_DOLLARTOSTRINGTHREE(amount, text, d);
        break;
    // Shows two decimals or more, whatever d is: 15 with d = 1 is padded to 1.50, and 112500 with
    // d = 5 loses its trailing zeros and becomes 1.125.
    case Formatter::Field:
        UTILITIES_DOLLARTOFIELDTEXT(amount, text, d);
        break;
    }
    return text.utf8();
}

// The counterpart of Format for doubles: value is the plain number, not scaled, and d is the
// number of decimals to round to.
std::string Real(double value, SmallInt d) {
    Str255 text("garbage");
    UTILITIES_REALTOSTRING(value, text, d);
    return text.utf8();
}

}  // namespace

TEST_F(MoneyText, FixedPointFormatters) {
    using F = Formatter;
    // Neighbouring amounts test the edges: 99999 and 100000 lie on either side of the first comma,
    // and kMax + 1 is the first amount a 32-bit path would wrap. The lowest int64_t has no
    // positive counterpart in 64 bits, so a formatter that simply negated it would overflow.
    const FixedCase cases[] = {
        {F::General, 123456, 2, false, "1,234.56"},
        {F::General, 123456, 2, true, "1234.56"},
        {F::General, 100000, 2, false, "1,000.00"},
        {F::General, 99999, 2, false, "999.99"},
        {F::General, 100000000, 2, false, "1,000,000.00"},
        {F::General, 100000000, 2, true, "1000000.00"},
        {F::General, -5, 2, false, "-0.05"},
        {F::General, -123456789, 2, false, "-1,234,567.89"},
        {F::General, 0, 2, false, "0.00"},
        {F::General, 0, 1, false, "0.0"},
        {F::General, 0, 3, false, "0.0"},
        {F::General, 0, 4, false, "0.0"},
        {F::General, 0, 5, false, "0.0"},
        {F::General, 1500, 3, false, "1.5"},
        {F::General, 12000, 3, false, "12.0"},
        {F::General, 12340, 3, false, "12.34"},
        {F::General, 5, 3, false, "0.005"},
        {F::General, 1234000, 3, false, "1,234.0"},
        {F::General, 15000, 4, false, "1.5000"},
        {F::General, 12345678, 4, false, "1,234.5678"},
        {F::General, 5, 5, false, "0.00005"},
        {F::General, 123456789, 5, false, "1234.56789"},
        {F::General, 12345678, 1, false, "1234567.8"},
        {F::General, kMax, 2, false, "21,474,836.47"},
        {F::General, -kMax, 2, false, "-21,474,836.47"},
        // Totals and sums are formatted from 64 bits, whole.
        {F::General, int64_t(kMax) + 1, 2, false, "21,474,836.48"},
        {F::General, 2999997000, 2, false, "29,999,970.00"},
        {F::General, 2999997000, 2, true, "29999970.00"},
        {F::General, -2999997000, 2, false, "-29,999,970.00"},
        {F::General, 123456789012, 2, false, "1,234,567,890.12"},
        {F::General, std::numeric_limits<int64_t>::max(), 2, false, "92,233,720,368,547,758.07"},
        {F::General, std::numeric_limits<int64_t>::min(), 2, false, "-92,233,720,368,547,758.08"},
        {F::General, 214748364800, 3, false, "214,748,364.8"},
        {F::ForcedSize, 1500, 3, false, "1.50"},
        {F::ForcedSize, 1125, 3, false, "1.125"},
        {F::ForcedSize, 0, 3, false, "0.00"},
        {F::ForcedSize, 1234500, 3, false, "1,234.50"},
        {F::ForcedSize, -500, 3, false, "-0.50"},
        {F::ForcedSize, 30000000000, 3, false, "30,000,000.00"},
        {F::Three, 1129, 3, false, "1.12"},
        {F::Three, 12125, 3, false, "12.12"},
        {F::Three, 12500, 3, false, "12.50"},
        {F::Three, 0, 3, false, "0.00"},
        {F::Three, -1234129, 3, false, "-1,234.12"},
        {F::Three, 30000001129, 3, false, "30,000,001.12"},
        {F::Field, 100000, 5, false, "1.00"},
        {F::Field, 4000000, 5, false, "40.00"},
        {F::Field, 112500, 5, false, "1.125"},
        {F::Field, 5, 5, false, "0.00005"},
        {F::Field, 0, 5, false, "0.00"},
        {F::Field, -150000, 5, false, "-1.50"},
        {F::Field, 123456789, 5, false, "1234.56789"},
        {F::Field, 15, 1, false, "1.50"},
        {F::Field, 123450, 4, false, "12.345"},
        {F::Field, 3000000000, 2, false, "30,000,000.00"},
    };
    for (const FixedCase& c : cases) {
        // Set for each row, false as well as true, since the flag stays in the defaults block and
        // would otherwise carry over from the row before.
        SetNoSeparators(c.noSeparators);
        EXPECT_EQ(Format(c.formatter, c.amount, c.d), c.text)
            << "formatter " << int(c.formatter) << ", " << c.amount << ", d = " << c.d;
    }
}

TEST_F(MoneyText, SeparatorsAreWrittenWithoutDefaults) {
    DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
    // Null is a state the formatters can recognise; a disposed handle left in the global would
    // point at freed memory. With no flag to read, both formatters are expected to write commas.
    GLOBALVARIABLES_THEDEFAULTS = nullptr;
    EXPECT_EQ(Format(Formatter::General, 123456, 2), "1,234.56");
    EXPECT_EQ(Real(1234.5, 2), "1,234.50");
}

TEST_F(MoneyText, RealFormatter) {
    struct Case {
        double value;
        SmallInt d;
        bool noSeparators;
        const char* text;
    };
    // At least two decimals are expected even when d is larger: 3 with d = 5 gives 3.00, while
    // 2.125 keeps its third digit. 999.999 rounds up to 1000.00 but gets no comma, because the
    // unrounded value is still below 1,000.
    const Case cases[] = {
        {1234.5, 2, false, "1,234.50"},
        {1234.5, 2, true, "1234.50"},
        {-1234.5, 2, false, "-1234.50"},  // negative values never get separators
        {0.996, 2, false, "1.00"},
        {0.004, 2, false, "0.00"},
        {-0.05, 2, false, "-0.05"},
        {0.05, 2, false, "0.05"},
        {2.125, 5, false, "2.125"},
        {0, 3, false, "0.00"},
        {1.5, 3, false, "1.50"},
        {3, 5, false, "3.00"},
        {999.999, 2, false, "1000.00"},  // the value itself decides the separator
        {1234567.891, 2, false, "1,234,567.89"},
        {1234567.891, 3, false, "1,234,567.891"},
        // Products that a truncating conversion would put a cent low.
        {0.29, 2, false, "0.29"},
        {19.99, 2, false, "19.99"},
        {12.34 * 52, 2, false, "641.68"},
        {1.15, 2, false, "1.15"},
        // Values whose product with 10^d passes the 32 bits are written whole,
        // never held at 2,147,483,647 (21,474.83647 with five decimals).
        {25000, 5, false, "25,000.00"},
        {21474.83648, 5, false, "21,474.83648"},
        {99999999, 5, false, "99,999,999.00"},
        {99999999, 2, false, "99,999,999.00"},
        {21474836.48, 2, false, "21,474,836.48"},
        {-25000, 5, false, "-25000.00"},
        {1234567890123.5, 2, false, "1,234,567,890,123.50"},  // a comma between every group of three
        {1234567890123.5, 2, true, "1234567890123.50"},
    };
    for (const Case& c : cases) {
        SetNoSeparators(c.noSeparators);
        EXPECT_EQ(Real(c.value, c.d), c.text) << c.value << ", d = " << c.d;
    }
}

// What is shown reads back as the same value, whatever its size.
TEST_F(MoneyText, RealsShownReadBackAsThemselves) {
    // The values have at most five decimals, as many as the real reader accepts in the rows of
    // ToReal. 21474.83648 times 100,000 is 2147483648, one more than a LongInt holds.
    for (const double value : {25000.0, 2147483.64, 21474.83648, 99999999.0, 1000000.12345, 0.00001, 123456789.5}) {
        for (const SmallInt d : {SmallInt(2), SmallInt(5)}) {
            Str255 text;
            UTILITIES_REALTOSTRING(value, text, d);
            // The text holds only d decimals, so the value read back is compared with the rounded
            // one: 21474.83648 shown with two decimals has to read as 21474.84.
            const double rounded = std::round(value * std::pow(10.0, d)) / std::pow(10.0, d);
            double read = 0.0;
            ASSERT_TRUE(utilities::ReadFieldReal(text, read)) << text.utf8();
            // Compared within a few units in the last place, because the expected value comes from
            // a division and may differ from the parsed one in its final bit.
            EXPECT_DOUBLE_EQ(read, rounded) << text.utf8();
        }
    }
}

TEST_F(MoneyText, RoundingIsExactAndHalvesGoAwayFromZero) {
    struct Case {
        double x;
        LongInt expected;
    };
    // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it gives exactly 1.0
    // in double arithmetic, so rounding by floor(x + 0.5) would return 1 here instead of 0. The
    // rows 2147483646.5 and -2147483647.5 round exactly onto the ends of the range, without being
    // clamped.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.5, 1},
        {-0.5, -1},
        {2.4999, 2},
        {-2.4999, -2},
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {2147483646.5, kMax},
        {-2147483647.5, kMin},
        {1e300, kMax},  // beyond the range: held at the end
        {-1e300, kMin},
        {std::nan(""), 0},
        // Cents from dollars: a truncating conversion loses a cent on each.
        {0.29 * 100, 29},
        {19.99 * 100, 1999},
        {12.34 * 52 * 100, 64168},
        {1.15 * 100, 115},
        {-0.29 * 100, -29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTILITIES_ROUND(c.x), c.expected) << c.x;
    }
    // The products above really are below the whole cent as doubles.
    EXPECT_LT(0.29 * 100, 29.0);
    // These checks guard the table: if a product reached the whole cent, its row would pass even
    // with a truncating conversion and prove nothing.
    EXPECT_LT(19.99 * 100, 1999.0);
    EXPECT_LT(12.34 * 52 * 100, 64168.0);
}

// The result is the number scaled by 10 to the power d, so "1,234.5" with d = 2 gives 123450. A
// refused text also gives 0, which the caller cannot tell from a typed zero; ReadFixedPoint
// reports the difference.
TEST_F(MoneyText, StringToDollar) {
    struct Case {
        const char* text;
        Byte d;
        LongInt value;
    };
    const Case cases[] = {
        {"1,234.5", 2, 123450},
        {"-.5", 2, -50},
        {"5.", 2, 500},
        {"7", 3, 7000},
        {"", 2, 0},
        {"-", 2, 0},
        {"1.2.3", 2, 0},
        {"18.50.", 2, 0},
        {"1-5", 2, 0},
        {"$5", 2, 0},
        {"1e5", 2, 0},
        {" 5", 2, 500},  // blanks around the text are ignored
        {"1,200.00 ", 2, 120000},
        {" 1200", 2, 120000},
        {"+5", 2, 500},
        {"--5", 2, 0},
        {"-+5", 2, 0},
        {"5-", 2, 0},
        {"1 200", 2, 0},
        // Thousands separators only between groups of three.
        {"1,2,3", 2, 0},
        {"1,23", 2, 0},
        {"1,2345", 2, 0},
        {",123", 2, 0},
        {"1,234,567", 0, 1234567},
        {"1234,567", 0, 0},
        {"12.5,", 2, 0},
        {"1.234,5", 2, 0},
        // No more decimals than the field has (surplus zeros change nothing).
        {"12.345", 2, 0},
        {"12.349", 2, 0},
        {"12.340", 2, 1234},
        {"12.34567", 5, 1234567},
        {"0000000000000000000012.34", 2, 1234},
        {"19.99", 2, 1999},
        // The LongInt range is the limit: beyond it the text is refused.
        {"21474836.47", 2, kMax},
        {"21,474,836.48", 2, 0},
        {"-21474836.48", 2, kMin},
        {"-21474836.49", 2, 0},
        {"2147483647", 0, kMax},
        {"4294967296", 0, 0},  // would wrap to 0 as well: refused all the same
        {"4294967297", 0, 0},  // would wrap to 1
        {"99999999999999999999999", 2, 0},
        {"100000000", 2, 0},
        {"30000", 5, 0},  // 3,000,000,000 in a field of five decimals
    };
    for (const Case& c : cases) {
        const Str255 text(c.text);
        // d is cast because a Byte sent to a stream would be printed as a character, not a number.
        EXPECT_EQ(UTILITIES_STRINGTODOLLAR(text, c.d), c.value) << '"' << c.text << "\" d = " << int(c.d);
        // The blanks and commas are skipped in reading only; the caller's text has to stay as it
        // was typed.
        EXPECT_EQ(text.utf8(), c.text);
    }
}

TEST_F(MoneyText, ToReal) {
    struct Case {
        const char* text;
        double value;
    };
    // More lenient than the fixed-point reading: a dollar sign or a percent sign is accepted, and
    // so are up to five decimals. "1.23456" is read, while "1.234567" has one decimal too many and
    // gives 0.
    const Case cases[] = {
        {"12.5", 12.5},
        {"-3", -3.0},
        {"7.", 7.0},
        {"$1,200.50", 1200.5},
        {"-$5", -5.0},
        {"", 0.0},
        {"-", 0.0},
        {"12 %", 12.0},
        {" 18.5 ", 18.5},
        {"0.29", 0.29},
        {"19.99", 19.99},
        {"-0.07", -0.07},
        {"1.23456", 1.23456},
        {"21474836.47", 21474836.47},
        {"99999999999", 99999999999.0},  // long numbers keep their value
        {"99999.99999", 99999.99999},
        {"3,000,000,000", 3000000000.0},
        {"0000000000000000000012.5", 12.5},
        // Refused texts read as 0: never a value made of some of their digits.
        {"18.50.", 0.0},
        {"1.2.3", 0.0},
        {"1-5", 0.0},
        {"--1", 0.0},
        {"1e5", 0.0},
        {"1,23", 0.0},
        {"1.234567", 0.0},
        {"abc", 0.0},
    };
    for (const Case& c : cases) {
        // Exact equality is intended: the parser has to produce the same double as the literal, so
        // an error in the last bit fails.
        EXPECT_EQ(UTILITIES_TOREAL(Str255(c.text)), c.value) << '"' << c.text << '"';
    }
}

// The one strict reading of typed numbers: what it accepts is exactly what a
// field stores, and what it refuses sets nothing.
TEST_F(MoneyText, StrictReading) {
    struct Case {
        const char* text;
        int d;
        bool accepted;
        LongInt value;
        // Bounds in scaled units, like value: a high of 2400 with d = 2 means 24.00, so "24.01"
        // becomes 2401 and is refused. Rows that leave the bounds out get the whole LongInt range.
        int64_t low = kMin;
        int64_t high = kMax;
    };
    const Case cases[] = {
        {"1,200.00 ", 2, true, 120000},
        {" 1200", 2, true, 120000},
        {"\t-3.5\t", 1, true, -35},
        {"0", 2, true, 0},
        {"-0", 2, true, 0},
        {".5", 2, true, 50},
        {"5.", 2, true, 500},
        {"", 2, false, 0},
        {"   ", 2, false, 0},
        {".", 2, false, 0},
        {"-", 2, false, 0},
        {"--1", 2, false, 0},
        {"+-1", 2, false, 0},
        {"1e5", 2, false, 0},
        {"1,23", 2, false, 0},
        {"12.345", 2, false, 0},
        {"12.345", 3, true, 12345},
        {"18.50.", 2, false, 0},
        {"1.2.3", 2, false, 0},
        {"1-5", 2, false, 0},
        {"abc", 2, false, 0},
        {"5%", 3, false, 0},
        {"30000", 5, false, 0},
        {"21474.83647", 5, true, kMax},
        {"21474.83648", 5, false, 0},
        {"-99999999999", 2, false, 0},
        // A field's own bounds: its maximum is taken, one more is refused.
        {"999,999.99", 2, true, 99999999, 0, 99999999},
        {"1,000,000.00", 2, false, 0, 0, 99999999},
        {"-0.01", 2, false, 0, 0, 99999999},
        {"24.00", 2, true, 2400, 0, 2400},
        {"24.01", 2, false, 0, 0, 2400},
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a refused reading that still stores something,
        // even 0, is noticed.
        LongInt value = 4242;
        EXPECT_EQ(utilities::ReadFixedPoint(Str255(c.text), c.d, value, c.low, c.high), c.accepted)
            << '"' << c.text << "\" d = " << c.d;
        EXPECT_EQ(value, c.accepted ? c.value : 4242) << '"' << c.text << "\" d = " << c.d;
    }
    double number = 7.0;
    EXPECT_TRUE(utilities::ReadNumber(Str255(" 1,234.5 "), 5, number));
    EXPECT_EQ(number, 1234.5);
    EXPECT_FALSE(utilities::ReadNumber(Str255("18.50."), 5, number));
    // Still the result of the successful reading above: the refused "18.50." must not store the
    // 18.5 it begins with.
    EXPECT_EQ(number, 1234.5);
}

TEST_F(MoneyText, EveryCentSurvivesTheRoundTrip) {
    // ASSERT is used in the loop so that the first bad amount ends the test instead of repeating
    // the failure for up to 240,001 amounts.
    for (LongInt cents = -120000; cents <= 120000; ++cents) {
        Str255 text;
        UTILITIES_DOLLARTOSTRING(cents, text, 2);
        ASSERT_EQ(UTILITIES_STRINGTODOLLAR(text, 2), cents) << text.utf8();
        const double dollars = UTILITIES_TOREAL(text);
        // Rounding is needed because the product may fall just short of the cent: 0.29 * 100 is
        // slightly less than 29 as a double.
        ASSERT_EQ(UTILITIES_ROUND(dollars * 100), cents) << text.utf8();
        Str255 again;
        UTILITIES_REALTOSTRING(dollars, again, 2);
        // At -99999 both forms give -999.99. From -100000 down they part: the fixed-point form
        // writes -1,000.00 and the real form -1000.00.
        if (cents > -100000) {  // below -1,000.00 the real form has no commas
            ASSERT_EQ(again.utf8(), text.utf8());
        }
    }
}

// A field as typed: blanks only are 0 (where 0 is allowed); anything else is
// the strict reading, and the real form takes what UTILITIES_TOREAL takes.
TEST_F(MoneyText, FieldReading) {
    struct Case {
        const char* text;
        bool fixedOk;
        LongInt cents;
        bool realOk;
        double real;
    };
    // The two readers part on "12.345", "$5" and "5%": the fixed-point one refuses a third decimal
    // and any sign for dollars or percent, while the real one takes them. A 7 in the refused
    // columns is the start value, left untouched.
    const Case cases[] = {
        {"", true, 0, true, 0.0},         {"   ", true, 0, true, 0.0},       {" 1,250.50 ", true, 125050, true, 1250.5},
        {"1,2.50", false, 7, false, 7.0}, {"12.345", false, 7, true, 12.345}, {"$5", false, 7, true, 5.0},
        {"5%", false, 7, true, 5.0},      {"-", false, 7, false, 7.0},       {"1.2.3", false, 7, false, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LongInt cents = 7;
        EXPECT_EQ(utilities::ReadFieldNumber(Str255(c.text), 2, cents), c.fixedOk);
        EXPECT_EQ(cents, c.cents);
        double real = 7.0;
        EXPECT_EQ(utilities::ReadFieldReal(Str255(c.text), real), c.realOk);
        EXPECT_DOUBLE_EQ(real, c.real);
    }
    LongInt count = 7;
    EXPECT_FALSE(utilities::ReadFieldNumber(Str255(""), 0, count, 1, 5)) << "blank is refused where 0 is not allowed";
    EXPECT_EQ(count, 7);
}

// Whole numbers: a sign and digits only, within the field's range; every
// other text is refused and leaves the value as it was.
TEST_F(MoneyText, WholeNumberReading) {
    struct Case {
        const char* text;
        bool accepted;
        LongInt value;
        // Differs from accepted only in the two blank rows: ReadFieldWholeNumber takes a blank as
        // 0 where the range allows 0, while ReadWholeNumber refuses it.
        bool fieldAccepted;
    };
    // Read with the range 0 to 99, so "-5", "100" and "1,234" fail on their size and not on their
    // form. The checks after the loop accept "-5" and "1,042" once the range is wider.
    const Case cases[] = {
        {"", false, 7, true},          {" ", false, 7, true},          {"1,2,3", false, 7, false},
        {"12.345", false, 7, false},   {"-5", false, 7, false},        {"--1", false, 7, false},
        {"1e5", false, 7, false},      {"99999999999", false, 7, false}, {"0x10", false, 7, false},
        {"12abc", false, 7, false},    {"1,234", false, 7, false},     {"12.0", false, 7, false},
        {"+", false, 7, false},        {" 42 ", true, 42, true},       {"+99", true, 99, true},
        {"0", true, 0, true},          {"100", false, 7, false},       {"\t9\t", true, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LongInt value = 7;
        EXPECT_EQ(utilities::ReadWholeNumber(Str255(c.text), value, 0, 99), c.accepted);
        EXPECT_EQ(value, c.value);
        LongInt field = 7;
        EXPECT_EQ(utilities::ReadFieldWholeNumber(Str255(c.text), field, 0, 99), c.fieldAccepted);
        // Three outcomes: a refused text keeps the 7, a blank stores 0, and a number stores its
        // value.
        EXPECT_EQ(field, c.fieldAccepted ? (c.accepted ? c.value : 0) : 7);
    }
    LongInt value = 7;
    EXPECT_TRUE(utilities::ReadWholeNumber(Str255("-5"), value, -10, 10));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(utilities::ReadWholeNumber(Str255("1,042"), value, 1, 99999999));
    EXPECT_EQ(value, 1042);
    EXPECT_FALSE(utilities::ReadWholeNumber(Str255("1,04"), value, 1, 99999999));
    // A trailing point is refused here, although the fixed-point readers take "5." as 5.
    EXPECT_FALSE(utilities::ReadWholeNumber(Str255("12."), value, 1, 99999999));
    EXPECT_TRUE(utilities::ReadWholeNumber(Str255("99999999"), value, 1, 99999999));
    EXPECT_FALSE(utilities::ReadWholeNumber(Str255("100000000"), value, 1, 99999999));
    EXPECT_FALSE(utilities::ReadFieldWholeNumber(Str255(" "), value, 1, 99999999)) << "blank where 0 is not allowed";
    // Without bounds the whole LongInt range applies: the lowest value is read, and 2147483648,
    // one above the highest, is refused.
    EXPECT_TRUE(utilities::ReadWholeNumber(Str255("-2147483648"), value));
    EXPECT_EQ(value, std::numeric_limits<LongInt>::min());
    EXPECT_FALSE(utilities::ReadWholeNumber(Str255("2147483648"), value));
    // Too long even for 64 bits, so the reader has to notice the overflow while it gathers digits;
    // a check of the finished number would see a wrapped value.
    EXPECT_FALSE(utilities::ReadWholeNumber(Str255("99999999999999999999999"), value));
}
