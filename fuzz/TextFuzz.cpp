// Money, numbers and dates as text, check amounts in words, and MacRoman.
// The bytes are a typed text (its first 255 bytes); the first bytes read as
// a number are also formatted.
//
// Invariants: a value formatted and parsed again is the same value (money
// with 1 to 5 decimals, with and without thousands separators; doubles;
// whole numbers; dates within the two-digit years' century); the words of a
// check amount read back as the amount; MacRoman to UTF-8 and back is the
// identity; nothing overflows (the sanitizers watch).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "ui/Utilities.h"

namespace {

// The n bytes at the start of the input (zeros past its end).
template <typename T>
T Leading(const std::string& bytes) {
    unsigned char raw[sizeof(T)] = {};
    std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof(T)));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((uint8_t(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

void CheckMacRoman(const std::string& bytes) {
    const std::string utf8 = MacRomanToUtf8(bytes);
    FUZZ_CHECK(ValidUtf8(utf8));
    FUZZ_CHECK(Utf8ToMacRoman(utf8) == bytes);
    // Any bytes taken as UTF-8: what they become is MacRoman that round-trips.
    const std::string mac = Utf8ToMacRoman(bytes);
    FUZZ_CHECK(Utf8ToMacRoman(MacRomanToUtf8(mac)) == mac);
    if (ValidUtf8(bytes)) FUZZ_CHECK(mac.size() <= bytes.size());
}

// ---- Money and numbers --------------------------------------------------------

void CheckFixedPoint(LongInt value, SmallInt d) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, d);
    FUZZ_CHECK(UTILITIES_STRINGTODOLLAR(text, Byte(d)) == value);
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(value, text, d);
    FUZZ_CHECK(UTILITIES_STRINGTODOLLAR(text, Byte(d)) == value);
    // The third decimal is cut off.
    UTILITIES_DOLLARTOSTRINGTHREE(value, text, d);
    FUZZ_CHECK(UTILITIES_STRINGTODOLLAR(text, Byte(d)) == (d == 3 ? value / 10 * 10 : value));
}

void CheckMoney(const Str255& text, LongInt raw) {
    for (SmallInt d = 1; d <= 5; ++d) {
        CheckFixedPoint(UTILITIES_STRINGTODOLLAR(text, Byte(d)), d);
        CheckFixedPoint(raw, d);
    }
    // Other decimals are outside the routines' range; they must still be safe.
    for (int d : {0, 6, 9, 10, 255}) {
        Str255 out;
        UTILITIES_DOLLARTOSTRING(raw, out, SmallInt(d));
        UTILITIES_DOLLARTOSTRINGFORCEDSIZE(raw, out, SmallInt(d));
        UTILITIES_DOLLARTOSTRINGTHREE(raw, out, SmallInt(d));
        (void)UTILITIES_STRINGTODOLLAR(text, Byte(d));
    }
}

void CheckReal(const Str255& text, double raw) {
    const double parsed = UTILITIES_TOREAL(text);
    FUZZ_CHECK(std::isfinite(parsed));
    for (double value : {parsed, raw}) {
        for (SmallInt d = 1; d <= 5; ++d) {
            Str255 out;
            UTILITIES_REALTOSTRING(value, out, d);
            const double scale = std::pow(10.0, d);
            const double scaled = value * scale;
            if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483647.0) continue;
            // The text holds the value rounded to d places (its last zeros dropped).
            const double back = UTILITIES_TOREAL(out);
            FUZZ_CHECK(double(UTILITIES_ROUND(back * scale)) == double(UTILITIES_ROUND(scaled)));
        }
    }
}

void CheckWholeNumbers(const Str255& text, LongInt raw) {
    long n = 0;
    StringToNum(text, &n);
    FUZZ_CHECK(n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max());
    for (long value : {n, long(raw)}) {
        Str255 out;
        NumToString(value, out);
        long back = 0;
        StringToNum(out, &back);
        FUZZ_CHECK(back == value);
    }
}

// ---- Dates --------------------------------------------------------------------

bool InTwoDigitCentury(SmallInt year) { return year >= 1940 && year <= 2039; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

void CheckDates(const Str255& text, LongWord raw) {
    DateTimeRec date{};
    // Typed years from 1800 to 1839 end up as 1900 to 1939, which read back
    // as 2000 to 2039: only years from 1940 on are typed back as themselves.
    if (UTILITIES_MYSTRINGTODATE(text, date) && date.year >= 1940) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d/%d/%d", date.month, date.day, date.year);
        DateTimeRec again{};
        FUZZ_CHECK(UTILITIES_MYSTRINGTODATE(Str255::fromBytes(buf), again));
        FUZZ_CHECK(again.year == date.year && again.month == date.month && again.day == date.day);
    }
    LongWord seconds = 0;
    if (UTILITIES_STRINGTOSECONDS(text, seconds)) {
        (void)UTILITIES_MYSTRINGTODATE(text, date);
        // A real calendar day that the 32-bit seconds reach reads back as itself.
        const bool real = date.year >= 1904 && date.month >= 1 && date.day >= 1 &&
                          date.day <= DaysInMonth(date.year, date.month);
        const bool reached = date.year < 2040 || (date.month == 1 || (date.month == 2 && date.day <= 5));
        if (real && reached) {
            DateTimeRec back{};
            SecondsToDate(seconds, &back);
            FUZZ_CHECK(back.year == date.year && back.month == date.month && back.day == date.day);
        }
    }
    // Every moment in the short form reads back as the same day.
    for (LongWord moment : {raw, seconds}) {
        DateTimeRec d{};
        SecondsToDate(moment, &d);
        Str255 forms[3];
        for (SignedByte form = 0; form < 3; ++form) UTILITIES_DATESTRINGWRAPPER(moment, form, forms[form], nullptr);
        if (!InTwoDigitCentury(d.year)) continue;
        LongWord back = 0;
        FUZZ_CHECK(UTILITIES_STRINGTOSECONDS(forms[0], back));
        FUZZ_CHECK(UTILITIES_SAMEDAY(back, moment));
    }
}

// ---- Check amounts in words ------------------------------------------------------

// The amount in cents that check words state; -1 when they are not well formed.
long long ReadCheckWords(const std::string& words) {
    static const char* const kUnits[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    static const char* const kTeens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                         "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const kTens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    std::istringstream in(words);
    std::string word;
    long long total = 0, group = 0;
    bool negative = false, first = true, sawAnd = false;
    long long cents = -1;
    while (in >> word) {
        if (first && !word.empty()) word[0] = char(std::tolower(uint8_t(word[0])));
        if (first && word == "minus") {
            negative = true;
            continue;
        }
        first = false;
        if (sawAnd) {
            if (cents >= 0 || word.size() != 6 || word.substr(2) != "/100") return -1;
            if (word.substr(0, 2) == "NO") {
                cents = 0;
            } else {
                if (!std::isdigit(uint8_t(word[0])) || !std::isdigit(uint8_t(word[1]))) return -1;
                cents = (word[0] - '0') * 10 + (word[1] - '0');
                if (cents == 0) return -1;  // no cents read "NO"
            }
            continue;
        }
        bool known = false;
        for (int i = 0; i < 9; ++i)
            if (word == kUnits[i]) group += i + 1, known = true;
        for (int i = 0; i < 10; ++i)
            if (word == kTeens[i]) group += 10 + i, known = true;
        for (int i = 0; i < 8; ++i)
            if (word == kTens[i]) group += 20 + 10 * i, known = true;
        if (known) continue;
        if (word == "zero") continue;
        if (word == "hundred") {
            group *= 100;
        } else if (word == "thousand") {
            total += group * 1000;
            group = 0;
        } else if (word == "million") {
            total += group * 1000000;
            group = 0;
        } else if (word == "and") {
            sawAnd = true;
        } else {
            return -1;
        }
    }
    if (!sawAnd || cents < 0) return -1;
    const long long amount = (total + group) * 100 + cents;
    return negative ? -amount : amount;
}

void CheckWords(LongInt cents, double amount) {
    Str255 text;
    NUMTOENGLISH(cents, text);
    // The lowest LongInt has no positive counterpart; it reads as minus the highest.
    const long long expected = cents == std::numeric_limits<LongInt>::min()
                                   ? -(long long)(std::numeric_limits<LongInt>::max())
                                   : (long long)(cents);
    FUZZ_CHECK(ReadCheckWords(std::string(text.bytes())) == expected);
    UTILITIES_GETPAYSTRING(amount, text);
    const LongInt rounded = UTILITIES_ROUND(amount * 100.0);
    const long long stated = rounded == std::numeric_limits<LongInt>::min()
                                 ? -(long long)(std::numeric_limits<LongInt>::max())
                                 : (long long)(rounded);
    FUZZ_CHECK(ReadCheckWords(std::string(text.bytes())) == stated);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool started = [] {
        fuzz::ResetPlatform();
        return true;
    }();
    (void)started;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckMacRoman(bytes);

    const Str255 text = Str255::fromBytes(std::string_view(bytes).substr(0, 255));
    const LongInt raw32 = Leading<LongInt>(bytes);
    double raw64 = Leading<double>(bytes);
    if (!std::isfinite(raw64)) raw64 = 0;

    // Money and numbers without and with the defaults' thousands separators
    // switched off.
    for (bool noSeparators : {false, true}) {
        GLOBALVARIABLES_THEDEFAULTS = noSeparators ? NewHandleClear(Size(sizeof(DefaultBlock))) : nullptr;
        if (noSeparators) TheDefaults().prefFlags |= LongInt(1) << pfNoThousandsSeparators;
        CheckMoney(text, raw32);
        CheckReal(text, raw64);
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
    }
    CheckWholeNumbers(text, raw32);
    CheckDates(text, LongWord(raw32));
    CheckWords(raw32, raw64);
    return 0;
}
