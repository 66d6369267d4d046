#include "ui/Utilities.h"
#include "ui/GroupedCount.h"
#include "ui/EditUndo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/BackupRestore.h"
#include "company/DiskUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/MenuBarService.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/PortText.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/CheckNumbers.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"

namespace {

// Folder-table slots.
constexpr int kDefaultsSlot = 0;
constexpr int kRegistersSlot = 2;

// ---- Fixed-point text ------------------------------------------------------

int64_t PowerOfTen(int d) {
    int64_t p = 1;
    for (int i = 0; i < d; ++i) p *= 10;
    return p;
}

// The formatters' decimals: the routines are defined for 1 to 5; anything
// else is held inside 1 to 9 so that the arithmetic stays exact.
int DecimalsOf(SmallInt d) { return d < 1 ? 1 : d > 9 ? 9 : d; }

// Inserts a comma so that `digits` characters stand between it and the point.
void InsertSeparator(std::string& s, std::size_t digits) {
    std::size_t point = s.find('.');
    if (point == std::string::npos || point < digits) return;
    std::size_t at = point - digits;
    if (at == 0) return;
    s.insert(at, 1, ',');
}

// Steps 1 to 4 shared by the three fixed-point formatters: the magnitude with
// its point (padded to d digits) and the thousands separators.
std::string FixedPointDigits(uint64_t m, int d) {
    std::string s = std::to_string(m);
    if (s.size() < std::size_t(d)) s.insert(0, std::size_t(d) - s.size(), '0');
    s.insert(s.size() - std::size_t(d), 1, '.');
    if (d >= 2 && d <= 4 && utilities::WriteThousandsSeparators()) {
        const std::ptrdiff_t point = std::ptrdiff_t(s.size()) - d - 1;
        for (std::ptrdiff_t at = point - 3; at > 0; at -= 3) s.insert(std::size_t(at), 1, ',');
    }
    return s;
}

// The magnitude of a fixed-point value (the most negative value included).
uint64_t Magnitude(int64_t amount) { return amount < 0 ? uint64_t(0) - uint64_t(amount) : uint64_t(amount); }

// Steps 7 and 8.
void FinishFixedPoint(std::string& s, bool negative, Str255& text) {
    if (!s.empty() && s.front() == '.') s.insert(0, 1, '0');
    if (negative) s.insert(0, 1, '-');
    text = Str255::fromBytes(s);
}

std::size_t DecimalsShown(const std::string& s) {
    std::size_t point = s.find('.');
    return point == std::string::npos ? 0 : s.size() - point - 1;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits; false when the value exceeds limit.
bool ReadDigits(std::string_view digits, uint64_t limit, uint64_t& value) {
    value = 0;
    for (char c : digits) {
        value = value * 10 + uint64_t(c - '0');
        if (value > limit) return false;
    }
    return true;
}

// ---- Dates -----------------------------------------------------------------

// One part of a typed date: the digits, with blanks around them allowed. An
// empty part reads as emptyValue; anything else that is no number of 16 bits
// reads as -1.
SmallInt DatePart(std::string_view part, SmallInt emptyValue) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (part.empty()) return emptyValue;
    for (char c : part)
        if (!IsDigit(uint8_t(c))) return -1;
    uint64_t value = 0;
    if (!ReadDigits(part, uint64_t(std::numeric_limits<SmallInt>::max()), value)) return -1;
    return SmallInt(value);
}

// Fills year, month and day from a text with exactly two "/"; false (and the
// record untouched) otherwise.
bool ParseDateParts(const Str255& text, DateTimeRec& date) {
    std::string_view s = text.bytes();
    std::size_t first = s.find('/');
    if (first == std::string_view::npos) return false;
    std::size_t second = s.find('/', first + 1);
    if (second == std::string_view::npos || s.find('/', second + 1) != std::string_view::npos) return false;
    date.month = DatePart(s.substr(0, first), -1);
    date.day = DatePart(s.substr(first + 1, second - first - 1), -1);
    SmallInt year = DatePart(s.substr(second + 1), 0);
    if (year >= 0 && year < 100) year = SmallInt(year + 1900);
    if (year >= 0 && year < 1940) year = SmallInt(year + 100);
    date.year = year;
    return true;
}

bool DateIsValid(const DateTimeRec& date) { return utilities::IsStorableDate(date.year, date.month, date.day); }

// The sign, whole digits (without their commas) and decimals of a strictly
// typed number; false when the text is not one.
struct NumberParts {
    bool negative = false;
    std::string whole;
    std::string decimals;
};

bool SplitNumber(std::string_view s, NumberParts& parts) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    parts = NumberParts{};
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        parts.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    std::string_view decimals = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (whole.empty() && decimals.empty()) return false;
    for (char c : decimals)
        if (!IsDigit(uint8_t(c))) return false;
    // Thousands commas only between groups of three digits.
    std::size_t group = 0;
    bool grouped = false;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (IsDigit(uint8_t(c))) {
            parts.whole += c;
            ++group;
        } else if (c == ',') {
            if (group == 0 || (grouped && group != 3) || group > 3) return false;
            grouped = true;
            group = 0;
        } else {
            return false;
        }
    }
    if (grouped && group != 3) return false;
    parts.decimals = std::string(decimals);
    return true;
}

void SetTimeOfParsedDate(DateTimeRec& date) {
    date.hour = 1;
    date.minute = 1;
    date.second = 1;
}

LongWord DaysOf(LongWord seconds) { return seconds / 86400u; }

// The hire date of the current employee; false when there is none.
bool CurrentEmployeeHireDate(LongWord* hireDate) {
    Handle h = GLOBALVARIABLES_MAINBLOCK;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewRecord))) return false;
    *hireDate = (**TypedHandle<NewRecord>(h)).hireDate;
    return true;
}

// The pay-period ending date of the current pay run.
LongWord PayPeriodEndingDate() { return GLOBALVARIABLES_TODAYSDATE2; }

// ---- Check words -----------------------------------------------------------

const char* const kUnitWords[10] = {"",     "one ", "two ",   "three ", "four ",
                                    "five ", "six ", "seven ", "eight ", "nine "};
const char* const kTeenWords[10] = {"ten ",     "eleven ",  "twelve ",    "thirteen ", "fourteen ",
                                    "fifteen ", "sixteen ", "seventeen ", "eighteen ", "nineteen "};
const char* const kTensWords[10] = {"",       "",       "twenty ",  "thirty ",  "forty ",
                                    "fifty ", "sixty ", "seventy ", "eighty ", "ninety "};

// ---- Accumulator formula blocks ----------------------------------------------

// The formula blocks that accumulator fields refer to, by their reference.
struct FormulaBlocks {
    std::map<LongInt, CombArr> blocks;
    LongInt nextReference = 1;
};
FormulaBlocks& Formulas() {
    static FormulaBlocks f;
    return f;
}
void ResetFormulas() { Formulas() = FormulaBlocks{}; }
const GlobalReset kResetFormulas(&ResetFormulas);

// The block an all-digits text refers to; nullptr for a text that is not all
// digits, 0, or a number no block has.
CombArr* FormulaOf(const Str255& text) {
    std::string_view s = text.bytes();
    if (s.empty()) return nullptr;
    for (char c : s)
        if (!IsDigit(uint8_t(c))) return nullptr;
    uint64_t value = 0;
    if (!ReadDigits(s, uint64_t(std::numeric_limits<LongInt>::max()), value)) return nullptr;
    auto it = Formulas().blocks.find(LongInt(value));
    return it == Formulas().blocks.end() ? nullptr : &it->second;
}

bool IsReferenceText(const Str255& text) {
    for (char c : text.bytes())
        if (!IsDigit(uint8_t(c))) return false;
    return true;
}

// One number of the list form: an optional "-" and digits, a SmallInt; 0 otherwise.
SmallInt ListNumber(std::string_view s) {
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty()) return 0;
    for (char c : s)
        if (!IsDigit(uint8_t(c))) return 0;
    uint64_t value = 0;
    if (!ReadDigits(s, negative ? 32768u : 32767u, value)) return 0;
    return SmallInt(negative ? -int32_t(value) : int32_t(value));
}

// ---- State ids ---------------------------------------------------------------

constexpr ResType kStateIDType = FourCC("17ID");
constexpr ResType kOldStateIDType = FourCC("10ID");
constexpr ResID kFirstStateID = 128;

#pragma pack(push, 2)
// The stored form of one state's ids ('17ID').
struct StateIDRecord {
    PStr<3> state;
    PStr<32> employerID;
    uint8_t pad37;
    PStr<32> secondID;
    uint8_t pad71;
};
// The older form ('10ID').
struct OldStateIDRecord {
    PStr<3> state;
    PStr<15> employerID;
    PStr<15> secondID;
};
#pragma pack(pop)
static_assert(sizeof(StateIDRecord) == 72 && offsetof(StateIDRecord, employerID) == 4 &&
              offsetof(StateIDRecord, secondID) == 38);
static_assert(sizeof(OldStateIDRecord) == 36 && offsetof(OldStateIDRecord, employerID) == 4 &&
              offsetof(OldStateIDRecord, secondID) == 20);

// A record read from a resource that may be shorter than the record.
template <typename T>
T RecordOf(Handle h) {
    T record{};
    Size n = std::min<Size>(GetHandleSize(h), Size(sizeof(T)));
    if (n > 0 && *h) std::memcpy(&record, *h, std::size_t(n));
    return record;
}

// Whether a resource file of that reference number is open.
bool ResFileIsOpen(SmallInt refNum) {
    GetResFileAttrs(refNum);
    return ResError() == noErr;
}

// ---- Text fitting ------------------------------------------------------------

SmallInt WidthOf(std::string_view macRoman) { return StringWidth(Str255::fromBytes(macRoman)); }

// The longest start of line that ends with a blank and fits in width with 30
// points to spare; the whole line when it fits, or when no such start exists.
std::size_t FittingLength(std::string_view line, SmallInt width) {
    if (int(WidthOf(line)) + 30 <= int(width)) return line.size();
    for (std::size_t n = line.size(); n > 0; --n)
        if (line[n - 1] == ' ' && int(WidthOf(line.substr(0, n))) + 30 <= int(width)) return n;
    return line.size();
}

void DrawAt(std::string_view text, SmallInt h, SmallInt v) {
    MoveTo(h, v);
    DrawString(Str255::fromBytes(text));
}

// Shortens text from its end until it and "..." fit in usable, then appends "...".
void ShortenToFit(Str255& text, int usable) {
    if (text.empty() || int(StringWidth(text)) < usable) return;
    const int ellipsis = StringWidth(Str255("..."));
    std::string s(text.bytes());
    do {
        s.pop_back();
    } while (!s.empty() && int(WidthOf(s)) + ellipsis > usable);
    s += "...";
    text = Str255::fromBytes(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Money and numbers as text

bool utilities::WriteThousandsSeparators() {
    Handle h = GLOBALVARIABLES_THEDEFAULTS;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(DefaultBlock))) return true;  // no defaults: the switch is clear
    return !CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfNoThousandsSeparators);
}

LongInt UTILITIES_ROUND(double x) {
    if (std::isnan(x)) return 0;
    // std::round is exact: halves go away from zero, and no sum is formed.
    double r = std::round(x);
    if (r >= double(std::numeric_limits<LongInt>::max())) return std::numeric_limits<LongInt>::max();
    if (r <= double(std::numeric_limits<LongInt>::min())) return std::numeric_limits<LongInt>::min();
    return LongInt(r);
}

void UTILITIES_DOLLARTOSTRING(int64_t amount, Str255& text, SmallInt d) {
    const int decimals = DecimalsOf(d);
    const bool negative = amount < 0;
    const uint64_t m = Magnitude(amount);
    std::string s = FixedPointDigits(m, decimals);
    if (decimals == 3) {
        for (int i = 0; i < 2 && !s.empty() && s.back() == '0'; ++i) s.pop_back();
    }
    if (m == 0) s = decimals == 2 ? "0.00" : "0.0";
    FinishFixedPoint(s, negative, text);
}

void UTILITIES_DOLLARTOSTRINGFORCEDSIZE(int64_t amount, Str255& text, SmallInt d) {
    const int decimals = DecimalsOf(d);
    const bool negative = amount < 0;
    const uint64_t m = Magnitude(amount);
    std::string s = FixedPointDigits(m, decimals);
    if (DecimalsShown(s) == 3 && s.back() == '0') s.pop_back();
    if (m == 0) s = "0.00";
    FinishFixedPoint(s, negative, text);
}

void UTILITIES_DOLLARTOSTRINGTHREE(int64_t amount, Str255& text, SmallInt d) {
    const int decimals = DecimalsOf(d);
    const bool negative = amount < 0;
    const uint64_t m = Magnitude(amount);
    std::string s = FixedPointDigits(m, decimals);
    if (m == 0) s = "0.00";
    if (DecimalsShown(s) == 3) s.pop_back();
    FinishFixedPoint(s, negative, text);
}

void UTILITIES_DOLLARTOFIELDTEXT(int64_t amount, Str255& text, SmallInt d) {
    const int decimals = DecimalsOf(d);
    const bool negative = amount < 0;
    const uint64_t m = Magnitude(amount);
    std::string s = FixedPointDigits(m, decimals);
    while (DecimalsShown(s) > 2 && s.back() == '0') s.pop_back();
    if (DecimalsShown(s) < 2) s = FixedPointDigits(m * uint64_t(PowerOfTen(2 - decimals)), 2);
    FinishFixedPoint(s, negative, text);
}

LongInt UTILITIES_STRINGTODOLLAR(Str255 text, Byte d) {
    LongInt value = 0;
    return utilities::ReadFixedPoint(text, d, value) ? value : 0;
}

bool utilities::ReadFixedPoint(const Str255& text, int d, int64_t& value, int64_t low, int64_t high) {
    NumberParts parts;
    if (d < 0 || d > 9 || !SplitNumber(text.bytes(), parts)) return false;
    std::string decimals = parts.decimals;
    while (decimals.size() > std::size_t(d) && decimals.back() == '0') decimals.pop_back();
    if (decimals.size() > std::size_t(d)) return false;
    decimals.resize(std::size_t(d), '0');
    uint64_t magnitude = 0;
    if (!ReadDigits(parts.whole + decimals, uint64_t(999999999999999999ull), magnitude)) return false;
    const int64_t result = parts.negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (result < low || result > high) return false;
    value = result;
    return true;
}

bool utilities::ReadFixedPoint(const Str255& text, int d, LongInt& value, int64_t low, int64_t high) {
    int64_t wide = 0;
    if (!ReadFixedPoint(text, d, wide, std::max<int64_t>(low, std::numeric_limits<LongInt>::min()),
                        std::min<int64_t>(high, std::numeric_limits<LongInt>::max())))
        return false;
    value = LongInt(wide);
    return true;
}

bool utilities::ReadNumber(const Str255& text, int d, double& value) {
    NumberParts parts;
    if (d < 0 || d > 9 || !SplitNumber(text.bytes(), parts)) return false;
    std::string decimals = parts.decimals;
    while (decimals.size() > std::size_t(d) && decimals.back() == '0') decimals.pop_back();
    if (decimals.size() > std::size_t(d)) return false;
    uint64_t magnitude = 0;
    if (!ReadDigits(parts.whole + decimals, uint64_t(999999999999999999ull), magnitude)) return false;
    const std::string decimal = std::to_string(magnitude) + "e-" + std::to_string(decimals.size());
    const double result = std::strtod(decimal.c_str(), nullptr);
    value = parts.negative ? -result : result;
    return true;
}

bool utilities::IsStorableDate(SmallInt year, SmallInt month, SmallInt day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1904 || year > 2040 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) return false;
    // Seconds since 1904 end on 6 February 2040.
    return year < 2040 || month == 1 || (month == 2 && day <= 6);
}

bool utilities::ReadDate(const Str255& text, LongWord& seconds) {
    DateTimeRec date{};
    SetTimeOfParsedDate(date);
    if (!ParseDateParts(text, date) || !DateIsValid(date)) return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return true;
}

void UTILITIES_REALTOSTRING(double value, Str255& text, SmallInt d) {
    const int decimals = DecimalsOf(d);
    // The product is rounded as a double (std::round is exact at every size)
    // and its digits are written out whole, so that a value of any size is
    // shown as itself, never held at the 32-bit range.
    double magnitude = std::round(std::fabs(value * double(PowerOfTen(decimals))));
    if (!std::isfinite(magnitude)) magnitude = 0.0;
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    std::string s = digits;
    if (s.size() < std::size_t(decimals) + 1) s.insert(0, std::size_t(decimals) + 1 - s.size(), '0');
    s.insert(s.size() - std::size_t(decimals), 1, '.');
    if (value < 0) s.insert(0, 1, '-');
    if (utilities::WriteThousandsSeparators() && value >= 1000.0) {
        // A comma between every group of three whole digits, the highest first
        // so that the positions below it do not move.
        const std::size_t whole = s.find('.');
        for (std::size_t group = (whole - 1) / 3; group >= 1; --group) InsertSeparator(s, 3 * group);
    }
    if (decimals > 2) {
        while (DecimalsShown(s) > 2 && s.back() == '0') s.pop_back();
    }
    text = Str255::fromBytes(s);
}

bool utilities::ReadReal(const Str255& text, double& value) {
    std::string s(text.bytes());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    if (!s.empty() && s.back() == '%') s.pop_back();
    std::size_t first = s.find_first_not_of(" \t");
    if (first != std::string::npos && (s[first] == '-' || s[first] == '+')) ++first;
    if (first != std::string::npos && first < s.size() && s[first] == '$') s.erase(first, 1);
    return utilities::ReadNumber(Str255::fromBytes(s), 5, value);
}

double UTILITIES_TOREAL(const Str255& text) {
    double value = 0.0;
    return utilities::ReadReal(text, value) ? value : 0.0;
}

namespace {
bool OnlyBlanks(const Str255& text) { return text.bytes().find_first_not_of(" \t") == std::string_view::npos; }
}  // namespace

bool utilities::ReadFieldNumber(const Str255& text, int d, int64_t& value, int64_t low, int64_t high) {
    if (OnlyBlanks(text)) {
        if (low > 0 || high < 0) return false;
        value = 0;
        return true;
    }
    return ReadFixedPoint(text, d, value, low, high);
}

bool utilities::ReadFieldNumber(const Str255& text, int d, LongInt& value, int64_t low, int64_t high) {
    if (OnlyBlanks(text)) {
        if (low > 0 || high < 0) return false;
        value = 0;
        return true;
    }
    return ReadFixedPoint(text, d, value, low, high);
}

bool utilities::ReadWholeNumber(const Str255& text, LongInt& value, int64_t low, int64_t high) {
    NumberParts parts;
    if (text.bytes().find('.') != std::string_view::npos || !SplitNumber(text.bytes(), parts) || parts.whole.empty())
        return false;
    uint64_t magnitude = 0;
    if (!ReadDigits(parts.whole, uint64_t(1) << 40, magnitude)) return false;
    const int64_t result = parts.negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (result < low || result > high || result < std::numeric_limits<LongInt>::min() ||
        result > std::numeric_limits<LongInt>::max())
        return false;
    value = LongInt(result);
    return true;
}

bool utilities::ReadFieldWholeNumber(const Str255& text, LongInt& value, int64_t low, int64_t high) {
    if (OnlyBlanks(text)) {
        if (low > 0 || high < 0) return false;
        value = 0;
        return true;
    }
    return ReadWholeNumber(text, value, low, high);
}

bool utilities::ReadFieldReal(const Str255& text, double& value, double low, double high) {
    double read = 0.0;
    if (!OnlyBlanks(text) && !ReadReal(text, read)) return false;
    if (!(read >= low && read <= high)) return false;
    value = read;
    return true;
}

bool utilities::ReadFieldAmount(const Str255& text, int d, double& value, double low, double high) {
    double read = 0.0;
    if (!OnlyBlanks(text) && !ReadNumber(text, d, read)) return false;
    if (!(read >= low && read <= high)) return false;
    value = read;
    return true;
}

double utilities::LargestFixedPoint(int d) {
    return double(std::numeric_limits<LongInt>::max() / PowerOfTen(std::clamp(d, 0, 9))) +
           double(std::numeric_limits<LongInt>::max() % PowerOfTen(std::clamp(d, 0, 9))) /
               double(PowerOfTen(std::clamp(d, 0, 9)));
}

bool utilities::FieldInRange(const Str255& text, int decimals, double low, double high) {
    if (decimals <= 0) {
        double real = 0.0;
        return ReadFieldReal(text, real, low, high);
    }
    const double scale = double(PowerOfTen(std::min(decimals, 9)));
    const auto bound = [&](double v) {
        return int64_t(std::clamp(std::round(v * scale), double(std::numeric_limits<LongInt>::min()),
                                  double(std::numeric_limits<LongInt>::max())));
    };
    LongInt fixed = 0;
    return ReadFieldNumber(text, decimals, fixed, bound(low), bound(high));
}

Str255 utilities::NumberRefusedText(const std::string& what, const Str255& typed, double low, double high,
                                    int decimals) {
    // A number within the range with more decimals than the field keeps is
    // told so, rather than as no number at all.
    const int kept = decimals > 0 ? std::min(decimals, 9) : 5;
    double value = 0.0;
    if (kept < 9 && ReadNumber(typed, 9, value) && value >= low && value <= high && !ReadNumber(typed, kept, value))
        return Str255("The " + what + " \"" + typed.utf8() +
                      "\" has more decimals than the field keeps.  Please type it with at most " +
                      std::to_string(kept) + " decimals.");
    return Str255("The " + what + " \"" + typed.utf8() + "\" is not a number " +
                  RangeText(low, high, std::max(decimals, 2)) + ".");
}

std::string utilities::TooLargeText(const std::string& what, int64_t value, int64_t most, SmallInt d) {
    Str255 given, limit;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(value, given, d);
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(most, limit, d);
    return what + " of " + given.utf8() + ", the most is " + limit.utf8();
}

std::string utilities::GroupedCount(int64_t n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
        text += digits[k];
    }
    return (n < 0 ? "-" : "") + text;
}

std::string utilities::FileTooLongText(const std::string& what, int64_t length, int64_t most) {
    return what + " holds " + GroupedCount(length) + " bytes, more than the " + GroupedCount(most) +
           " bytes it may hold";
}

std::string utilities::RangeText(double low, double high, int decimals) {
    // Each end is written as a field of that many decimals shows its number,
    // so that the range reads as what may be typed back.
    // Decimals 0 is a whole number ("1 to 99,999,999"), written as a field
    // shows it, without its decimals.
    const bool whole = decimals <= 0;
    const int d = DecimalsOf(SmallInt(std::clamp(decimals, 0, 9)));
    const double scale = double(PowerOfTen(d));
    const auto shown = [&](double v) {
        const double fixed = std::clamp(std::round((whole ? std::round(v) : v) * scale), -9.0e18, 9.0e18);
        Str255 text;
        UTILITIES_DOLLARTOFIELDTEXT(int64_t(fixed), text, SmallInt(d));
        std::string out = text.utf8();
        if (const std::size_t point = out.find('.'); whole && point != std::string::npos) out.resize(point);
        return out;
    };
    return "from " + shown(low) + " to " + shown(high);
}

// ---------------------------------------------------------------------------
// Dates

bool UTILITIES_MYSTRINGTODATE(Str255 text, DateTimeRec& date) {
    SetTimeOfParsedDate(date);
    if (!ParseDateParts(text, date)) return false;
    return DateIsValid(date);
}

void UTILITIES_DATESTRINGWRAPPER(LongWord seconds, SignedByte form, Str255& text, Handle /*resources*/) {
    DateForm f = form == longDate ? longDate : form == abbrevDate ? abbrevDate : shortDate;
    DateString(seconds, f, text);
}

bool UTILITIES_STRINGTOSECONDS(const Str255& text, LongWord& seconds) {
    DateTimeRec date{};
    SetTimeOfParsedDate(date);
    if (!ParseDateParts(text, date)) return false;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return DateIsValid(date);
}

bool UTILITIES_SAMEDAY(LongWord a, LongWord b) { return DaysOf(a) == DaysOf(b); }

bool utilities::DateInSameYear(LongWord date, LongWord reference) {
    DateTimeRec a{}, b{};
    SecondsToDate(date, &a);
    SecondsToDate(reference, &b);
    return a.year == b.year;
}

bool UTILITIES_DATEINYTD(LongWord date) { return utilities::DateInSameYear(date, PayPeriodEndingDate()); }

bool UTILITIES_DATEINFYTD(LongWord /*date*/) { return true; }

bool utilities::DateInAnniversaryYear(LongWord date, LongWord hireDate, LongWord now) {
    DateTimeRec anniversary{};
    SecondsToDate(hireDate, &anniversary);
    unsigned long end = 0;
    // Step on from the hire year to the first anniversary later than now; the
    // dates are 32-bit, so a few hundred years bound the walk.
    for (int steps = 0; steps < 400; ++steps) {
        DateToSeconds(&anniversary, &end);
        if (LongWord(end) > now) break;
        ++anniversary.year;
    }
    --anniversary.year;
    unsigned long start = 0;
    DateToSeconds(&anniversary, &start);
    // Both ends are whole days.
    return DaysOf(LongWord(start)) <= DaysOf(date) && DaysOf(date) <= DaysOf(LongWord(end));
}

bool UTILITIES_DATEINANNIVYEAR(LongWord date) {
    LongWord hireDate = 0;
    if (!CurrentEmployeeHireDate(&hireDate)) return false;
    unsigned long now = 0;
    GetDateTime(&now);
    return utilities::DateInAnniversaryYear(date, hireDate, LongWord(now));
}

// ---------------------------------------------------------------------------
// Check amounts in words

void DIGITTOENGLISH(SmallInt d, Str255& text) { text = Str255(d >= 0 && d <= 9 ? kUnitWords[d] : ""); }

void NUM2ENGLISH(SmallInt n, Str255& text) {
    text = Str255();
    if (n < 0 || n > 999) return;
    Str255 word;
    if (n / 100 > 0) {
        DIGITTOENGLISH(SmallInt(n / 100), word);
        text += word;
        text += "hundred ";
    }
    const int tens = n / 10 % 10;
    const int units = n % 10;
    if (tens == 1) {
        text += kTeenWords[units];
        return;
    }
    if (tens >= 2) text += kTensWords[tens];
    DIGITTOENGLISH(SmallInt(units), word);
    text += word;
}

void NUMTOENGLISH(LongInt cents, Str255& text) {
    text = Str255();
    if (cents < 0) {
        text += "minus ";
        cents = cents == std::numeric_limits<LongInt>::min() ? std::numeric_limits<LongInt>::max() : -cents;
    }
    LongInt dollars = cents / 100;
    const LongInt c = cents - 100 * dollars;
    Str255 words;
    if (dollars < 1) {
        text += "Zero ";
    } else {
        const LongInt millions = dollars / 1000000;
        if (millions > 0) {
            NUM2ENGLISH(SmallInt(millions), words);
            text += words;
            text += "million ";
            dollars -= millions * 1000000;
        }
        const LongInt thousands = dollars / 1000;
        if (thousands > 0) {
            NUM2ENGLISH(SmallInt(thousands), words);
            text += words;
            text += "thousand ";
            dollars -= thousands * 1000;
        }
        if (dollars > 0) {
            NUM2ENGLISH(SmallInt(dollars), words);
            text += words;
        }
    }
    text += "and ";
    if (c == 0) {
        text += "NO";
    } else {
        char two[3] = {char('0' + c / 10), char('0' + c % 10), 0};
        text += two;
    }
    text += "/100";
    if (text.size() > 0 && text[1] >= 'a' && text[1] <= 'z') text[1] = uint8_t(text[1] - 'a' + 'A');
}

void UTILITIES_GETPAYSTRING(double amount, Str255& text) { NUMTOENGLISH(UTILITIES_ROUND(amount * 100.0), text); }

// ---------------------------------------------------------------------------
// Text

void UTILITIES_WRITELONGSTRING(const Str255& text, SmallInt& width, SmallInt& v, SmallInt h, SmallInt lineHeight) {
    std::string_view all = text.bytes();
    std::size_t n = FittingLength(all, width);
    DrawAt(all.substr(0, n), h, v);
    std::string_view rest = all.substr(n);
    if (rest.empty()) return;
    v = SmallInt(v + lineHeight);
    n = FittingLength(rest, width);
    DrawAt(rest.substr(0, n), SmallInt(h + 20), v);
    rest = rest.substr(n);
    if (rest.empty()) return;
    v = SmallInt(v + lineHeight);
    DrawAt(rest, SmallInt(h + 20), v);
}

void UTILITIES_SHRINKSTRING(Str255& text, Rect r) { ShortenToFit(text, int(r.right) - int(r.left) - 16); }

void UTILITIES_SHRINKSTRINGFIXED(Str255& text, SmallInt left, SmallInt right) {
    const int usable = int(right) - int(left) - 16;
    if (int(StringWidth(text)) < usable) return;
    TextFace(condense);
    ShortenToFit(text, usable);
}

bool UTILITIES_VALIDSTRING(Str255& text, bool allowPoint, bool /*flag*/) {
    if (text.empty()) return false;
    for (char c : text.bytes()) {
        if (IsDigit(uint8_t(c)) || c == '-' || (allowPoint && c == '.')) continue;
        text = Str255();
        return false;
    }
    return true;
}

LongWord UTILITIES_COPYOSTYPE(const Str255& text) {
    LongWord code = 0;
    for (std::size_t i = 1; i <= 4; ++i) code = (code << 8) | (i <= text.size() ? text[i] : uint8_t(' '));
    return code;
}

// ---------------------------------------------------------------------------
// Files and folders

namespace {
bool IsVolumeReference(LongInt ref) { return ref == 0 || ref == kVolumeRefNum || ref == kOnSystemDisk; }
}  // namespace

SmallInt UTILITIES_PATHTOFSSPEC(const Str255& path, FSSpec& spec) {
    FSSpec made{};
    OSErr err = FSMakeFSSpec(0, 0, path, &made);
    if (err == noErr || err == fnfErr) {
        spec = made;
    } else {
        spec = FSSpec{};
        spec.name = Str63(path);
    }
    return err;
}

SmallInt UTILITIES_FSSPECTOPATH(Str255& path, const FSSpec& spec) {
    CARBONSUPPORT_RETURNPATHNAME(path, spec.parID, spec.vRefNum);
    path += spec.name;
    return noErr;
}

SmallInt UTILITIES_MYFLUSHFILE(SmallInt refNum) {
    GLOBALVARIABLES_THEERR = FlushFork(refNum);
    return GLOBALVARIABLES_THEERR;
}

void UTILITIES_PAYROLLGETFOLDERNAME(Str255& name, LongInt ref) {
    CatInfo info;
    LongInt dirID = IsVolumeReference(ref) ? fsRtDirID : ref;
    if (GetCatInfo(0, dirID, -1, Str255(), &info) == noErr && info.isFolder)
        name = Str255(info.name);
    else
        name = Str255("Error");
}

LongInt UTILITIES_REFNUMTOID(LongInt ref) { return IsVolumeReference(ref) ? fsRtDirID : ref; }

LongInt UTILITIES_IDTOREFNUM(LongInt id, SmallInt folder) {
    if (folder >= 1 && folder <= 20) return GLOBALVARIABLES_ALTVREFS[folder - 1];
    if (folder == 21) return id;
    return 0;
}

// ---------------------------------------------------------------------------
// Company data

void UTILITIES_CONVERTOLDIDS() {
    for (ResID id = kFirstStateID; id < std::numeric_limits<ResID>::max(); ++id) {
        Handle old = Get1Resource(kOldStateIDType, id);
        if (!old) break;
        const OldStateIDRecord former = RecordOf<OldStateIDRecord>(old);
        StateIDRecord current{};
        current.state = former.state;
        current.employerID = former.employerID;
        current.secondID = former.secondID;
        Handle fresh = NewHandleClear(Size(sizeof current));
        if (!fresh) break;
        std::memcpy(*fresh, &current, sizeof current);
        RemoveResource(old);
        if (ResError() != noErr) {
            // The file takes no changes: leave the old form where it is.
            ReleaseResource(old);
            DisposeHandle(fresh);
            break;
        }
        DisposeHandle(old);
        AddResource(fresh, kStateIDType, id, Str255());
        if (ResError() != noErr) {
            DisposeHandle(fresh);
            break;
        }
        WriteResource(fresh);
        ReleaseResource(fresh);
    }
}

Str255 UTILITIES_RETURNSTATEID(const Str255& state, Str255& secondID) {
    Str255 result;
    secondID = Str255();
    Handle defaults = GLOBALVARIABLES_THEDEFAULTS;
    if (!defaults || !*defaults || GetHandleSize(defaults) < Size(sizeof(DefaultBlock))) return result;
    const Str255 companyFile(TheDefaults().fileNames[kFileCompany]);
    FSSpec spec;
    if (FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[kDefaultsSlot], companyFile, &spec) != noErr) return result;
    const SmallInt previous = CurResFile();
    // A company file that is already open as a resource file is shared with
    // whoever opened it (opening it again gives the same file): it stays open,
    // and the resources its owner may hold stay loaded.
    const bool wasOpen = platform::OpenResFileRefNum(spec) != 0;
    const SmallInt refNum =
        CARBONSUPPORT_MYOPENRFPERM(companyFile, GLOBALVARIABLES_ALTVREFS[kDefaultsSlot], fsRdWrShPerm);
    if (refNum <= 0) return result;
    UTILITIES_CONVERTOLDIDS();
    for (ResID id = kFirstStateID; id < std::numeric_limits<ResID>::max(); ++id) {
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kStateIDType, id, "NewStateIDHndl");
        if (!h) break;
        const StateIDRecord ids = RecordOf<StateIDRecord>(h);
        if (!wasOpen) ReleaseResource(h);
        if (EqualString(Str255(ids.state), state, false, false)) {
            result = Str255(ids.employerID);
            secondID = Str255(ids.secondID);
            break;
        }
    }
    if (!wasOpen) CARBONSUPPORT_MYCLOSERESFILE(refNum);
    if (previous != 0 && ResFileIsOpen(previous)) UseResFile(previous);
    return result;
}

LongInt UTILITIES_GETHIGHCHECKNUM(const Str255& registerName, LongInt /*ignored*/) {
    SmallInt refNum = 0;
    LongInt highest = 0;
    bool damaged = false;
    platform::seal::ForgetDamage();
    if (CARBONSUPPORT_FSOPEN(registerName, GLOBALVARIABLES_ALTVREFS[kRegistersSlot], &refNum) == noErr) {
        // The highest number of every whole entry (0 and below mark entries
        // without one): an entry dated earlier may carry a higher number
        // than the latest one. Bytes past the last whole entry: the
        // register is cut short.
        if (newutils::ForEachEntry(
                refNum, [&](const V9Register& entry) { highest = std::max(highest, LongInt(entry.number)); },
                damaged) != noErr)
            damaged = true;
        FSClose(refNum);
    }
    // (A liability register's rows do not count: a number entered there by
    // hand is kept with the numbers printed when it is given out, so that no
    // damaged row of a register can move the counter.)
    LongInt number = highest > 0 ? highest : 99;
    // A number a posted check carries is never handed out again, whatever
    // the register holds (a register cut short or zeroed loses its numbers).
    const LongInt paid = setprintunit::HighestPaidCheckNumber(GLOBALVARIABLES_ALTVREFS[1]);
    if (paid > number) number = paid;
    // Nor one given out before the company's files were restored from a
    // backup: kept in the company folder, and noted in the main job's record
    // when the main job printed it, so that losing either file loses nothing.
    const LongInt books = number;
    number = std::max({number, checknumbers::KeptHighestNumber(),
                       checknumbers::HighestRecordedNumber(GLOBALVARIABLES_ALTVREFS[1])});
    checknumbers::KeepCounterWithTheBooks(number, books);
    const LongInt next = LongInt(LongWord(number) + 1);  // the largest number wraps rather than overflows
    if (damaged) {
        Str255 text;
        NumToString(next, text);
        // Bytes that do not match the register's seal are named as such (the
        // entries before them were read).
        const std::string seal = platform::seal::DamageNoteFor(platform::DiskNameOf(registerName));
        LogFailure("Damaged check register: " + std::string(registerName.bytes()) + seal, ioErr);
        utilities::StopMessage(Str255::fromBytes(
            "The check register \"" + registerName.utf8() + "\" is damaged: " +
            (seal.empty() ? std::string("its last entry is cut short") : seal.substr(2)) + ".  The next check number, " +
            std::string(text.bytes()) + ", follows " + (seal.empty() ? "its whole entries" : "its entries that match it") +
            " and the pay histories; please restore the register from a backup."));
    }
    return next;
}

void UTILITIES_CONVERTCOMBARR(const Str255& text, CombArr& formula) {
    if (IsReferenceText(text)) {
        const CombArr* block = FormulaOf(text);
        formula = block ? *block : CombArr{};
        return;
    }
    formula = CombArr{};
    SmallInt* const rows[3] = {formula.a, formula.b, formula.c};
    int term = 0;
    int row = 0;
    std::string number;
    for (char ch : text.bytes()) {
        if (ch != ',') {
            number += ch;
            continue;
        }
        if (term < kCombTerms) rows[row][term] = ListNumber(number);
        number.clear();
        if (++row == 3) {
            row = 0;
            ++term;
        }
    }
}

void UTILITIES_CONVERTCOMBBACK(Str255& text, const CombArr& formula, Byte /*flag*/) {
    CombArr* block = FormulaOf(text);
    if (!block) {
        FormulaBlocks& f = Formulas();
        const LongInt reference = f.nextReference++;
        block = &f.blocks[reference];
        Str255 digits;
        NumToString(reference, digits);
        text = digits;
    }
    *block = formula;
}

// ---- Employee lists ----------------------------------------------------------
namespace {

// The program's own pay-period names, used when the string list lacks one.
constexpr std::array<const char*, 9> kBuiltInPayPeriodNames = {
    "Daily", "Weekly", "Biweekly", "Semimonthly", "Monthly", "Ten Monthly", "Quarterly", "Semiannually", "Annually",
};

Str255 Text(const char* utf8) { return Str255(utf8); }

void LogProblem(const char* what, const Str255& name, OSErr err) {
    Str255 line = Text("Employee lists: ") + Text(what) + Text(" \"");
    line.append(name.bytes());
    line += "\", error ";
    Str255 number;
    NumToString(err, number);
    line += number;
    PAYROLLVARIABLES_CONSOLEWRITE(line);
}

// The damaged files the last rebuild found.
std::vector<Str255> gDamagedEmployeeFiles;

void NoteDamaged(const Str255& name, const char* why, OSErr err) {
    gDamagedEmployeeFiles.push_back(name);
    LogFailure("The employee file \"" + name.utf8() + "\" is damaged: " + why, err);
}

// Whether a file of the employee folder without type is an employee file
// whose companion (its type and its resource fork) is gone: it has no
// companion, and a pay history of its name lies beside it or its data fork
// holds an employee record.
bool LostItsCompanion(LongInt folderID, const CatInfo& info) {
    const Str255 name(info.name);
    struct stat st{};
    if (platform::StatCompanionOfName(folderID, name, &st)) return false;
    const std::string bytes(name.bytes());
    if (bytes.size() > 5 && bytes.compare(bytes.size() - 5, 5, ".RECS") == 0) return false;
    // The text files written for other programs (the direct-deposit files
    // for the bank) lie in the folder too: their check at start names them.
    if (bytes.size() > 4 && bytes.compare(bytes.size() - 4, 4, ".txt") == 0) return false;
    CatInfo history;
    if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folderID, 0, DISKUTILS_RECSNAME(name), &history) == noErr &&
        !history.isFolder)
        return true;
    return info.dataLength >= LongInt(sizeof(NewRecord));
}

// Whether name is one of the company's item files, which lie in the employee
// folder too: their damage is named with the company's files when it opens.
bool IsItemFile(const Str255& name) {
    if (GLOBALVARIABLES_THEDEFAULTS == nullptr) return false;
    for (int entry = kFileIncomeItems; entry <= kFileEmployerItems; ++entry)
        if (EqualString(Str255(TheDefaults().fileNames[entry]), name, false, false)) return true;
    return false;
}

// Whether name is one of the direct-deposit files that lie in the employee
// folder too (the bank files "….txt", "ACH File IDs", "ACH Prefs"): the
// check of the waiting bank files at start names or mends their damage.
bool IsDirectDepositFile(const Str255& name) {
    const std::string bytes(name.bytes());
    if (bytes.size() > 4 && bytes.compare(bytes.size() - 4, 4, ".txt") == 0) return true;
    return bytes == "ACH File IDs" || bytes == "ACH Prefs";
}

// The catalog scan shared by both routines: calls onFile with the name of
// every entry of the folder folderID that counts for kind (kind 7: files of
// type 'Pr01'), in catalog order. Folders are skipped, not entered. A file
// whose companion cannot be read is noted as damaged.
template <typename OnFile>
void ENUMERATECATALOG(LongInt folderID, SmallInt kind, OnFile&& onFile) {
    for (int index = 1; index <= 32767; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folderID, SmallInt(index), Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        // A restore's member not yet in its place, or a file it replaced: no employee's.
        if (IsRestoreScratchName(Str255(info.name).bytes())) continue;
        if (kind == kScanEmployeeFiles && info.finderInfo.fdType == kEmployeeFileType) onFile(Str255(info.name));
        // A file whose companion cannot be read shows no type: named, never
        // passed over without a word.
        if (kind == kScanEmployeeFiles && info.finderInfo.fdType == 0 && !IsItemFile(Str255(info.name)) &&
            !IsDirectDepositFile(Str255(info.name))) {
            FInfo finder{};
            const OSErr err = HGetFInfo(CARBONSUPPORT_ORIGINALVOLUME, folderID, Str255(info.name), &finder);
            if (err != noErr && err != fnfErr) NoteDamaged(Str255(info.name), "its companion cannot be read", err);
            else if (err == noErr && LostItsCompanion(folderID, info))
                NoteDamaged(Str255(info.name), "its companion is missing", fnfErr);
        }
    }
}

// One standard list being rebuilt. Its records go to a scratch file beside
// the list; at the end the scratch file replaces the list when every record
// reached it, and the old list stays as it was otherwise.
struct ListFile {
    Str255 name;     // the list's file name
    Str255 scratch;  // the scratch file's name (empty when none could be made)
    SmallInt refNum = 0;
    bool failed = false;  // a write or the close failed
};

constexpr OSType kScratchFileType = FourCC("temp");

// A free name for the scratch file of list `name` in folder dir: the list's
// name with ".tmp" (or " n.tmp") appended, cut to fit. A scratch file left by
// an interrupted rebuild (type 'temp', creator 'DivA') is removed and its name
// used again; any other file of that name is left alone and the next name
// tried. Empty when no name could be had.
Str255 FreeScratchName(const Str255& name, LongInt dir) {
    for (int n = 0; n < 100; ++n) {
        const std::string suffix = n == 0 ? ".tmp" : " " + std::to_string(n) + ".tmp";
        Str255 candidate = Str255::fromBytes(name.bytes().substr(0, kMaxFileNameLength - suffix.size()));
        candidate.append(suffix);
        FInfo info{};
        const OSErr err = CARBONSUPPORT_GETFINFO(candidate, dir, &info);
        if (err == fnfErr) {
            // No file of that name; a folder of that name is told apart by the catalog.
            CatInfo cat;
            if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, dir, 0, candidate, &cat) == fnfErr) return candidate;
            continue;
        }
        if (err == noErr && info.fdType == kScratchFileType && info.fdCreator == kEmployeeListCreator &&
            CARBONSUPPORT_FSDELETE(candidate, dir) == noErr)
            return candidate;
    }
    return Str255();
}

void OpenList(ListFile& list, const Str255& name, LongInt dir) {
    list.name = name;
    list.scratch = FreeScratchName(name, dir);
    if (list.scratch.empty()) {
        LogProblem("no scratch file for", name, dupFNErr);
        return;
    }
    OSErr err = CARBONSUPPORT_CREATE(list.scratch, dir, kEmployeeListCreator, kScratchFileType);
    if (err == noErr) err = CARBONSUPPORT_FSOPEN(list.scratch, dir, &list.refNum);
    if (err != noErr) {
        list.refNum = 0;
        CARBONSUPPORT_FSDELETE(list.scratch, dir);
        list.scratch = Str255();
        LogProblem("could not create", name, err);
    }
}

void AppendEntry(ListFile& list, const EZEntryRec& rec) {
    if (list.refNum == 0 || list.failed) return;
    LongInt count = LongInt(sizeof rec);
    const OSErr err = PAYROLLVARIABLES_ADJWRITE(list.refNum, &count, &rec, "EZEntryRec");
    if (err != noErr || count != LongInt(sizeof rec)) {
        list.failed = true;
        LogProblem("could not write", list.name, err != noErr ? err : OSErr(ioErr));
    }
}

// The data fork of file name in folder dir, whole; false when it cannot be read.
bool ReadDataFork(const Str255& name, LongInt dir, std::string& bytes) {
    SmallInt refNum = 0;
    if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, dir, name, fsRdPerm, &refNum) != noErr) return false;
    LongInt length = 0;
    bool ok = GetEOF(refNum, &length) == noErr;
    if (ok) {
        bytes.assign(std::size_t(length), '\0');
        LongInt count = length;
        ok = length == 0 || (FSRead(refNum, &count, bytes.data()) == noErr && count == length);
    }
    FSClose(refNum);
    return ok;
}

// Whether the list file name already holds exactly what the scratch file
// holds, as a list: a rebuild that finds nothing changed leaves the list
// untouched (no file is written when nothing changes, as at every start,
// before the login).
bool ListUnchanged(const ListFile& list, LongInt dir) {
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(list.name, dir, &info) != noErr || info.fdType != kEmployeeListFileType ||
        info.fdCreator != kEmployeeListCreator)
        return false;
    std::string old, fresh;
    return ReadDataFork(list.name, dir, old) && ReadDataFork(list.scratch, dir, fresh) && old == fresh;
}

// Closes the scratch file and puts it in the list's place: a complete list
// with entries replaces the old one (unless the old one holds the same), an
// empty list removes the old one, and a failed list leaves the old one as it
// was.
void CloseList(ListFile& list, LongInt dir) {
    if (list.refNum == 0) return;
    LongInt length = 0;
    OSErr err = GetEOF(list.refNum, &length);
    const OSErr closeErr = FSClose(list.refNum);
    list.refNum = 0;
    if (err == noErr) err = closeErr;
    if (list.failed || err != noErr) {
        CARBONSUPPORT_FSDELETE(list.scratch, dir);
        if (!list.failed) LogProblem("could not finish", list.name, err);
        return;
    }
    if (length == 0) {
        CARBONSUPPORT_FSDELETE(list.scratch, dir);
        CARBONSUPPORT_FSDELETE(list.name, dir);
        return;
    }
    if (ListUnchanged(list, dir)) {
        CARBONSUPPORT_FSDELETE(list.scratch, dir);
        return;
    }
    FInfo info{};
    err = CARBONSUPPORT_GETFINFO(list.scratch, dir, &info);
    if (err == noErr) {
        info.fdType = kEmployeeListFileType;
        err = CARBONSUPPORT_SETFINFO(list.scratch, dir, info);
    }
    // The complete list takes the old one's place by a rename: the list is
    // never missing, whenever the program stops.
    if (err == noErr) {
        FSSpec scratch{};
        err = FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, dir, list.scratch, &scratch);
        if (err == noErr) err = platform::RenameOver(scratch, list.name);
    }
    if (err != noErr) {
        CARBONSUPPORT_FSDELETE(list.scratch, dir);
        LogProblem("could not replace", list.name, err);
    }
}

// The employee's master record, read whole from the start of the data fork
// of the file `name` in folder dir; false when it cannot be.
bool ReadMasterRecord(const Str255& name, LongInt dir, NewRecord& rec) {
    SmallInt refNum = 0;
    OSErr err = HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, dir, name, fsRdPerm, &refNum);
    if (err != noErr) {
        LogProblem("could not open", name, err);
        return false;
    }
    LongInt count = LongInt(sizeof rec);
    err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &rec, "NewRecord");
    FSClose(refNum);
    if (err != noErr || count != LongInt(sizeof rec)) {
        LogProblem("could not read the master record of", name, err != noErr ? err : OSErr(eofErr));
        return false;
    }
    return true;
}

bool AutomaticListsOn() {
    if (GLOBALVARIABLES_THEDEFAULTS == nullptr) return true;
    return !CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfNoActiveInactiveLists);
}

// Whether `name` is on the current list (DefaultBlock file-name entry 2 in the
// employee folder), compared ignoring case and diacritical marks. A list that
// cannot be opened holds nobody.
bool ONCURRENTLIST(const Str255& name) {
    if (GLOBALVARIABLES_THEDEFAULTS == nullptr) return false;
    const Str255 listName(TheDefaults().fileNames[kFileEmployeeList]);
    SmallInt refNum = 0;
    if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[1], listName, fsRdPerm, &refNum) != noErr)
        return false;
    bool found = false;
    for (;;) {
        EZEntryRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(refNum, &count, &rec, "EZEntryRec") != noErr) break;
        if (EqualString(Str255(rec.name), name, false, false)) {
            found = true;
            break;
        }
    }
    FSClose(refNum);
    return found;
}

// Indexes of the lists, in the order they are prepared.
enum : int { k1099 = 0, kEmployees = 1, kActive = 2, kInactive = 3, kFirstPeriod = 4, kListCount = 13 };

}  // namespace

Str255 PayPeriodName(SmallInt period) {
    if (period < 1 || period > 9) return Str255();
    Str255 name;
    GetIndString(name, kPayPeriodNamesStrID, period);
    if (name.empty()) name = Str255(kBuiltInPayPeriodNames[std::size_t(period - 1)]);
    return name;
}

Str255 PayPeriodListName(SmallInt period) {
    Str255 name = PayPeriodName(period);
    name += kPeriodListSuffix;
    return name;
}

void UTILITIES_BUILDEMPLOYEELISTS(LongInt folderID, SmallInt kind, SmallInt masterRefNum, ListHandle list) {
    const LongInt listDir = GLOBALVARIABLES_ALTVREFS[1];
    const bool automatic = AutomaticListsOn();

    // 1. The list files, each written afresh beside the old one.
    std::array<ListFile, kListCount> lists;
    OpenList(lists[k1099], Text(k1099ListName), listDir);
    OpenList(lists[kEmployees], Text(kEmployeeListName), listDir);
    if (automatic) {
        OpenList(lists[kActive], Text(kActiveListName), listDir);
        OpenList(lists[kInactive], Text(kInactiveListName), listDir);
        for (SmallInt p = 1; p <= 9; ++p) OpenList(lists[kFirstPeriod + p - 1], PayPeriodListName(p), listDir);
    }

    // 2. Every employee file of the folder, in name order, with the folder id.
    // Till the lists are put in place the folder is checked once and each
    // name looked up once (writing a list's records forgets the names).
    std::optional<platform::LookupsOfOneRun> lookups;
    lookups.emplace();
    gDamagedEmployeeFiles.clear();
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    ENUMERATECATALOG(folderID, kind, [&](const Str255& name) {
        FILESORTUTILS_ADDTOFILESORT(name);
        if (FILESORTUTILS_CURRENTFILESORT != nullptr) FILESORTUTILS_ADDNUMBERTOFILESORT(folderID);
    });

    // 3. and 4. The list box and "Master List".
    if (list != nullptr) FILESORTUTILS_POPULATEFILELIST(list);
    FILESORTUTILS_FILESORTWRITEEZENTRYREC(masterRefNum);

    // 5. Each employee onto the lists that fit.
    for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e != nullptr; e = (**e).next) {
        EZEntryRec rec{};
        rec.name = PStr<32>((**e).name);
        long number = 0;
        StringToNum((**e).data1, &number);
        rec.dirID = LongInt(number);

        NewRecord master{};
        // An employee whose master record cannot be read stays on "Master
        // List" only: nothing is known of his status or pay period.
        if (!ReadMasterRecord((**e).name, folderID, master)) continue;

        AppendEntry(lists[CARBONSUPPORT_BTST(master.flags, ef1099Recipient) ? k1099 : kEmployees], rec);
        if (automatic) {
            AppendEntry(lists[CARBONSUPPORT_BTST(master.flags, efTerminated) ? kInactive : kActive], rec);
            if (master.payPeriod >= 1 && master.payPeriod <= 9)
                AppendEntry(lists[kFirstPeriod + master.payPeriod - 1], rec);
        }
    }

    // 6. and 7.
    lookups.reset();
    FILESORTUTILS_CLEANUPFILESORT();
    CloseList(lists[kEmployees], listDir);
    CloseList(lists[k1099], listDir);
    for (int i = kActive; i < kListCount; ++i) CloseList(lists[i], listDir);

    // 8.
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

const std::vector<Str255>& utilities::DamagedEmployeeFiles() { return gDamagedEmployeeFiles; }

void UTILITIES_BUILDEMPLOYEELISTSWITHVALIDATE(LongInt folderID, SmallInt kind, SmallInt /*masterRefNum*/,
                                              ListHandle list) {
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    if (list != nullptr) {
        ENUMERATECATALOG(folderID, kind, [](const Str255& name) {
            if (!ONCURRENTLIST(name)) FILESORTUTILS_ADDTOFILESORT(name);
        });
        FILESORTUTILS_POPULATEFILELIST(list);
    }
    FILESORTUTILS_CLEANUPFILESORT();
}

// ===========================================================================
// Report period and period entry
// ===========================================================================

namespace {

constexpr SmallInt kPeriodDialogID = 1216;

// Items of the period dialog.
enum : DialogItemIndex {
    kPeriodOK = 1,
    kPeriodCancel = 2,
    kPeriodAllRadio = 4,
    kPeriodYearRadio = 5,
    kPeriodQuarterRadio = 6,
    kPeriodMonthRadio = 7,
    kPeriodDayRadio = 8,
    kPeriodYearField = 9,
    kPeriodQuarterField = 10,
    kPeriodMonthField = 11,
    kPeriodDayField = 12,
    kPeriodRangeRadio = 13,
    kPeriodFirstField = 14,
    kPeriodLastField = 15,
};

struct PeriodRadio {
    DialogItemIndex item;
    DateMode mode;
};
constexpr PeriodRadio kPeriodRadios[] = {
    {kPeriodAllRadio, DateMode::None},  {kPeriodYearRadio, DateMode::YTD},  {kPeriodQuarterRadio, DateMode::Quarter},
    {kPeriodMonthRadio, DateMode::Month}, {kPeriodDayRadio, DateMode::Day}, {kPeriodRangeRadio, DateMode::Tween},
};

constexpr const char* kQuarterLongWords[4] = {"the 1st quarter, ", "the 2nd quarter, ", "the 3rd quarter, ",
                                              "the 4th quarter, "};
constexpr const char* kQuarterShortWords[4] = {"First Quarter, ", "Second Quarter, ", "Third Quarter, ",
                                               "Fourth Quarter, "};
constexpr const char* kMonthWords[12] = {"Jan, ", "Feb, ", "Mar, ", "Apr, ",  "May, ", "June, ",
                                         "July, ", "Aug, ", "Sept, ", "Oct, ", "Nov, ", "Dec, "};

Str255 NumberText(long n) {
    Str255 s;
    NumToString(n, s);
    return s;
}

// The number of a text by the platform's rules (an optional sign, then every
// character taken as a digit by its low four bits), except that a value
// beyond a SmallInt is held at the nearest end instead of wrapping round
// into a plausible number.
SmallInt SmallNumberOfText(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }
    int64_t value = 0;
    for (; i < s.size(); ++i) value = std::min<int64_t>(value * 10 + (uint8_t(s[i]) & 0x0F), 1000000);
    if (negative) value = -value;
    return SmallInt(std::clamp<int64_t>(value, std::numeric_limits<SmallInt>::min(),
                                        std::numeric_limits<SmallInt>::max()));
}

// The seconds of a date given by year, month and day, at 01:01:01.
LongWord PeriodDaySeconds(SmallInt year, SmallInt month, SmallInt day) {
    DateTimeRec d{};
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = 1;
    d.minute = 1;
    d.second = 1;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

Handle PeriodItemHandle(DialogPtr d, DialogItemIndex item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    return h;
}

void SetPeriodItemText(DialogPtr d, DialogItemIndex item, const Str255& text) {
    if (Handle h = PeriodItemHandle(d, item)) SetDialogItemText(h, text);
}

Str255 PeriodItemText(DialogPtr d, DialogItemIndex item) {
    Str255 text;
    if (Handle h = PeriodItemHandle(d, item)) GetDialogItemText(h, text);
    return text;
}

// Turns the radio buttons of the dialog off and the one of mode on.
void ShowPeriodMode(DialogPtr d, DateMode mode) {
    for (const PeriodRadio& r : kPeriodRadios) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(d, r.item, &c) == noErr && c) SetControlValue(c, r.mode == mode ? 1 : 0);
    }
}

// The general message box with the stop icon.
void RefusePeriodEntry(const char* message) { utilities::StopMessage(Str255(message)); }

// A quarter or a month with its year ("2/05", "11/2004") typed in item; limit
// is 4 or 12. The number and the widened year are stored when the number is in
// range (the year also when it is refused). fallbackYear stands in when the
// entry holds a number and a second "/" but no year. False after a refusal.
bool CheckPeriodPart(DialogPtr d, DialogItemIndex item, SmallInt limit, SmallInt fallbackYear, SmallInt& stored,
                     const char* notUnderstood, const char* invalid) {
    SmallInt number = 0;
    SmallInt year = 0;
    bool split = UTILITIES_FIGUREMONTHYEAR(number, year, PeriodItemText(d, item));
    if (!split) {
        if (number == 0) {
            RefusePeriodEntry(notUnderstood);
            return false;
        }
        year = fallbackYear;
    }
    if (number < 1 || number > limit) {
        RefusePeriodEntry(invalid);
        return false;
    }
    bool yearOK = utilities::WidenPeriodYear(year);
    if (!yearOK) RefusePeriodEntry("Sorry, but the year you entered is invalid.");
    stored = number;
    GLOBALVARIABLES_THEDATEMODE.year = year;
    return yearOK;
}

// A date typed in item: its seconds at 01:01:01, or a refusal.
bool CheckPeriodDate(DialogPtr d, DialogItemIndex item, DateTimeRec& date) {
    if (UTILITIES_MYSTRINGTODATE(PeriodItemText(d, item), date)) return true;
    RefusePeriodEntry("Sorry, but I don't understand the date you entered.  Use the format MM/DD/YY.");
    return false;
}

// The checks of OK for the mode in force: true when the entry was taken.
bool AcceptPeriodEntry(DialogPtr d, SmallInt shownYear) {
    DateFormat& period = GLOBALVARIABLES_THEDATEMODE;
    switch (period.mode) {
    case DateMode::YTD: {
        // A whole number only: "20a6" is no year (never 2016).
        LongInt typed = -1;
        utilities::ReadWholeNumber(PeriodItemText(d, kPeriodYearField), typed, 0, 9999);
        SmallInt year = SmallInt(typed);
        bool ok = typed >= 0 && utilities::WidenPeriodYear(year);
        if (typed >= 0) period.year = year;
        if (!ok) RefusePeriodEntry("Sorry, but the year you entered is invalid.");
        return ok;
    }
    case DateMode::Quarter:
        return CheckPeriodPart(d, kPeriodQuarterField, 4, shownYear, period.quarter,
                               "Sorry, but I don't understand the quarter you entered.  Use the format Q/YY.",
                               "Sorry, but the quarter you entered is invalid.");
    case DateMode::Month:
        return CheckPeriodPart(d, kPeriodMonthField, 12, shownYear, period.month,
                               "Sorry, but I don't understand the month you entered.  Use the format MM/YY.",
                               "Sorry, but the month you entered is invalid.");
    case DateMode::Day: {
        DateTimeRec date{};
        if (!CheckPeriodDate(d, kPeriodDayField, date)) return false;
        period.year = date.year;
        period.month = date.month;
        period.day = date.day;
        return true;
    }
    case DateMode::Tween: {
        bool ok = true;
        DateTimeRec date{};
        if (CheckPeriodDate(d, kPeriodFirstField, date))
            period.firstDate = PeriodDaySeconds(date.year, date.month, date.day);
        else
            ok = false;
        if (CheckPeriodDate(d, kPeriodLastField, date))
            period.lastDate = PeriodDaySeconds(date.year, date.month, date.day);
        else
            ok = false;
        return ok;
    }
    default:
        return true;
    }
}

}  // namespace

bool utilities::WidenPeriodYear(SmallInt& year) {
    if (year >= 1900 && year <= 2099) return true;
    if (year >= 88 && year <= 99) {
        year = SmallInt(year + 1900);
        return true;
    }
    if (year >= 0 && year <= 87) {
        year = SmallInt(year + 2000);
        return true;
    }
    return false;
}

void UTILITIES_GETLIMITSTRING(Str255& text) {
    const DateFormat& period = GLOBALVARIABLES_THEDATEMODE;
    Str255& heading = GLOBALVARIABLES_REPDATESTRING;
    Str255 y = NumberText(period.year);
    switch (period.mode) {
    case DateMode::None:
        text = "All Periods";
        heading = "Date ignored";
        return;
    case DateMode::YTD:
        text = Str255("Limited to the year ") + y;
        heading = y;
        return;
    case DateMode::Quarter:
        if (period.quarter >= 1 && period.quarter <= 4) {
            text = Str255("Limited to ") + kQuarterLongWords[period.quarter - 1] + y;
            heading = Str255(kQuarterShortWords[period.quarter - 1]) + y;
        } else {
            text = Str255("Limited to ") + y;
            heading += y;
        }
        return;
    case DateMode::Month:
        // A month outside 1 to 12 has no word: the year alone, as for a quarter.
        if (period.month >= 1 && period.month <= 12) {
            text = Str255("Limited to the month ") + kMonthWords[period.month - 1] + y;
            heading = Str255(kMonthWords[period.month - 1]) + y;
        } else {
            text = Str255("Limited to ") + y;
            heading += y;
        }
        return;
    case DateMode::Day: {
        Str255 date = utilities::ShortDateText(PeriodDaySeconds(period.year, period.month, period.day));
        text = Str255("Limited to the date ") + date;
        heading = date;
        return;
    }
    case DateMode::Tween:
        text = utilities::ShortDateText(period.firstDate) + " - " + utilities::ShortDateText(period.lastDate);
        heading = text;
        return;
    default:
        text = "Limited to ";
        return;
    }
}

bool UTILITIES_FIGUREMONTHYEAR(SmallInt& first, SmallInt& year, const Str255& text) {
    std::string_view s = text.bytes();
    if (s.size() < 4) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '/')) return false;
    std::size_t slash = s.find('/');
    if (slash == std::string_view::npos) return false;
    first = SmallNumberOfText(s.substr(0, slash));
    std::string_view rest = s.substr(slash + 1);
    if (rest.find('/') != std::string_view::npos) return false;
    year = SmallNumberOfText(rest);
    return true;
}

bool UTILITIES_SETUPDATES() {
    DialogPtr d = GetNewDialog(kPeriodDialogID, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kPeriodOK);
    SetDialogCancelItem(d, kPeriodCancel);

    DateFormat& period = GLOBALVARIABLES_THEDATEMODE;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec shown{};
    SecondsToDate(now, &shown);
    if (period.year != 0) shown.year = period.year;
    if (period.month != 0) shown.month = period.month;
    if (period.day != 0) shown.day = period.day;
    if (period.quarter == 0) period.quarter = SmallInt((std::clamp<int>(shown.month, 1, 12) - 1) / 3 + 1);

    Str255 year = NumberText(shown.year);
    SetPeriodItemText(d, kPeriodYearField, year);
    SetPeriodItemText(d, kPeriodQuarterField, NumberText(period.quarter) + "/" + year);
    SetPeriodItemText(d, kPeriodMonthField, NumberText(shown.month) + "/" + year);
    SetPeriodItemText(d, kPeriodDayField, utilities::ShortDateText(PeriodDaySeconds(shown.year, shown.month, shown.day)));
    SetPeriodItemText(d, kPeriodFirstField, utilities::ShortDateText(period.firstDate));
    SetPeriodItemText(d, kPeriodLastField, utilities::ShortDateText(period.lastDate));
    ShowPeriodMode(d, period.mode);

    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kPeriodCancel) break;
        if (item == kPeriodOK) {
            if (AcceptPeriodEntry(d, shown.year)) break;
            continue;
        }
        for (const PeriodRadio& r : kPeriodRadios) {
            if (r.item != item) continue;
            period.mode = r.mode;  // in force at once: Cancel keeps it
            ShowPeriodMode(d, r.mode);
        }
    }
    DisposeDialog(d);
    return item == kPeriodOK;
}

// ===========================================================================
// List, menu and field helpers
// ===========================================================================

namespace {
// The main window's tab modes of the text-field length table.
constexpr SmallInt kEmployeesMode = 1;
constexpr SmallInt kCompanyMode = 7;
constexpr SmallInt kLiabilitiesMode = 8;

constexpr SmallInt kEmployeeFieldLengths[] = {40, 12, 50, 30, 3, 10, 15, 15, 15, 10,
                                              3,  15, 3,  15, 3, 15, 10, 10, 10, 10};
constexpr SmallInt kCompanyFieldLengths[] = {50, 20, 50, 32, 100, 15, 50, 50, 30, 5, 15, 15, 20};
constexpr SmallInt kLiabilitiesFieldLengths[] = {10, 10, 40, 15, 80, 40};

template <std::size_t N>
SmallInt LengthFromTable(const SmallInt (&table)[N], SmallInt field, SmallInt otherwise) {
    return field >= 1 && std::size_t(field) <= N ? table[field - 1] : otherwise;
}

// The shadow pattern of the "3D" look (nil when it is not loaded).
PixPatHandle ShadowPattern() { return GLOBALVARIABLES_THEPPATS[1]; }
}  // namespace

void UTILITIES_GETSTRINGINLIST(ListHandle list, Cell cell, Str255& text) {
    char data[255];
    SmallInt len = sizeof data;
    LGetCell(data, &len, cell, list);
    text = Str255::fromBytes(std::string_view(data, std::size_t(std::max<SmallInt>(len, 0))));
}

void UTILITIES_SETSTRINGINLIST(ListHandle list, Cell cell, const Str255& text, bool addRow) {
    if (list == nullptr) return;
    if (addRow) {
        cell.v = LAddRow(1, 32767, list);
        cell.h = 0;
    }
    LSetCell(text.bytes().data(), SmallInt(text.size()), cell, list);
}

SmallInt UTILITIES_COUNTLISTITEMSSELECTED(ListHandle list) {
    SmallInt count = 0;
    Cell cell{0, 0};
    while (LGetSelect(true, &cell, list)) {
        ++count;
        cell.v = SmallInt(cell.v + 1);
        cell.h = 0;
    }
    return count;
}

bool UTILITIES_LMORETHANONESELECTED(ListHandle list) {
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, list)) return true;
    cell.v = SmallInt(cell.v + 1);
    cell.h = 0;
    return LGetSelect(true, &cell, list);
}

namespace {
constexpr SmallInt kSmallListScrollRoom = 15;
constexpr SmallInt kSmallListCellHeight = 11;

// The small lists' text: Times 10 point condensed.
void UseSmallListText() {
    TextFont(kFontIDTimes);
    TextSize(10);
    TextFace(condense);
}

void FrameOutside(Rect r) {
    InsetRect(&r, -1, -1);
    PenSize(1, 1);
    FrameRect(&r);
}
}  // namespace

ListHandle UTILITIES_CREATESMALLLIST(DialogPtr dialog, SmallInt item, SmallInt rows, SmallInt listDef) {
    if (dialog == nullptr) return nullptr;
    GrafPtr saved = GetQDGlobalsThePort();
    WindowPtr window = GetDialogWindow(dialog);
    SetPortWindowPort(window);
    DialogItemType type = 0;
    Handle itemHandle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &type, &itemHandle, &box);
    // The dialog's own text (its labels and fields) stays as it was.
    std::optional<platform::KeepPortText> keepText(std::in_place);

    Rect view = box;
    view.right = SmallInt(view.right - kSmallListScrollRoom);
    const ListBounds bounds{0, 0, 0, 1};
    ListHandle list = LNew(&view, &bounds, Point{0, 0}, listDef, window, true, false, false, true);
    if (list != nullptr) {
        UseSmallListText();
        Point size;
        GetListCellSize(list, &size);
        size.v = kSmallListCellHeight;
        LCellSize(size, list);
        // The rows' text is drawn in the list's own font, which the list
        // definition did not measure (it was made in the dialog's font): its
        // baseline goes where the ascent fits in a row and the descenders
        // end on the row's last line, not cut off by the next row.
        FontInfo fi{};
        GetFontInfo(&fi);
        list->indent.v = SmallInt(std::min<int>(fi.ascent, kSmallListCellHeight - fi.descent));
        FrameOutside(box);
        LAddRow(rows, 0, list);
        SetListSelectionFlags(list, lOnlyOne);
    }
    keepText.reset();
    SetPort(saved);
    return list;
}

void UTILITIES_UPDATESMALLLIST(ListHandle list) {
    if (list == nullptr || GetListPort(list) == nullptr) return;
    GrafPtr saved = GetQDGlobalsThePort();
    SetPort(GetListPort(list));
    std::optional<platform::KeepPortText> keepText(std::in_place);
    LSetDrawingMode(true, list);
    UseSmallListText();
    LActivate(true, list);
    Rect area;
    GetListViewBounds(list, &area);
    area.right = SmallInt(area.right + kSmallListScrollRoom);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &area);
    LUpdate(rgn, list);
    DisposeRgn(rgn);
    FrameOutside(area);
    LSetDrawingMode(false, list);
    keepText.reset();  // the window's own text again, not the list's
    SetPort(saved);
}

void utilities::RedrawDialogList(DialogPtr dialog, ListHandle list) {
    if (!list) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    UTILITIES_UPDATESMALLLIST(list);
    SetPort(saved);
}

void UTILITIES_SETPOPUPMENUTOSTRING(DialogPtr dialog, SmallInt item, const Str255& text, SmallInt defaultItem) {
    ControlHandle control = nullptr;
    if (dialog == nullptr || GetDialogItemAsControl(dialog, item, &control) != noErr || control == nullptr) return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (menu == nullptr) return;
    SmallInt chosen = 0;
    Str255 itemText;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        GetMenuItemText(menu, i, itemText);
        if (EqualString(text, itemText, false, false)) chosen = i;
    }
    if (chosen == 0) {
        if (defaultItem <= 0) return;
        chosen = defaultItem;
    }
    GetMenuItemText(menu, chosen, itemText);
    SetControlValue(control, chosen);
    SetControlTitle(control, itemText);
}

LongInt UTILITIES_HANDLEGENEVAMENU(MenuRef menu, SmallInt top, SmallInt left, SmallInt item) {
    // The pop-up is drawn in the current port's text settings: Geneva 9 while
    // it is up, the caller's settings again afterwards.
    GrafPtr port = GetQDGlobalsThePort();
    const SmallInt font = port->txFont, size = port->txSize;
    const Style face = port->txFace;
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    const LongInt choice = LongInt(PopUpMenuSelect(menu, top, left, item));
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return choice;
}

void UTILITIES_DRAWMENU(DialogPtr, SmallInt) {}
void UTILITIES_OLDDRAWMENU(DialogPtr, SmallInt) {}
void UTILITIES_PLOTPOPUPSICN(Rect, DialogPtr) {}

void UTILITIES_FRAMERECT3D(Rect r) {
    FrameRect(&r);
    if (PixPatHandle shadow = ShadowPattern()) {
        PenPixPat(shadow);
        MoveTo(SmallInt(r.left + 2), SmallInt(r.bottom - 2));
        LineTo(SmallInt(r.right - 2), SmallInt(r.bottom - 2));
        MoveTo(SmallInt(r.right - 2), SmallInt(r.top + 2));
        LineTo(SmallInt(r.right - 2), SmallInt(r.bottom - 2));
        PenNormal();
    }
}

void UTILITIES_MYLINETO3D(SmallInt h, SmallInt v, SmallInt fromH, SmallInt fromV) {
    LineTo(h, v);
    if (PixPatHandle shadow = ShadowPattern()) {
        PenPixPat(shadow);
        MoveTo(SmallInt(fromH + 1), SmallInt(fromV + 1));
        LineTo(SmallInt(h + 1), SmallInt(v + 1));
        PenNormal();
    }
}

void UTILITIES_TEXTFIELDSTRING(TEHandle te, Str255& text, bool getIt) {
    // The main window erases on white while its field is read or written.
    GrafPtr saved = GetQDGlobalsThePort();
    WindowPtr main = static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW);
    ThemeDrawingState state = nullptr;
    if (main != nullptr) {
        SetPortWindowPort(main);
        GetThemeDrawingState(&state);
        SetThemeWindowBackground(main, kThemeBrushWhite, false);
    }
    if (getIt) {
        text = te == nullptr ? Str255() : Str255::fromBytes(platform::TEText(te));
    } else if (te != nullptr) {
        if ((**te).inPort != nullptr) SetPort((**te).inPort);
        TESetText(text.bytes().data(), long(text.size()), te);
        Rect view = (**te).viewRect;
        if (text.empty())
            EraseRect(&view);
        else
            TEUpdate(&view, te);
    }
    if (main != nullptr) {
        SetPortWindowPort(main);
        SetThemeWindowBackground(main,
                                 main == FrontNonFloatingWindow() ? kThemeBrushDialogBackgroundActive
                                                                  : kThemeBrushDialogBackgroundInactive,
                                 false);
        if (state != nullptr) SetThemeDrawingState(state, true);
    }
    SetPort(saved);
}

SmallInt UTILITIES_RETURNEZTFNUM(VOVudTextHndl list, VOVudTextHndl field, TEHandle te) {
    if (field == nullptr && te == nullptr) return 0;
    SmallInt n = 1;
    for (VOVudTextHndl node = list; node != nullptr; node = (**node).next, ++n) {
        if (field != nullptr ? node == field : (**node).te == te) return n;
    }
    return 0;
}

SmallInt UTILITIES_RETURNEZTFNUMFROMTEXT(TEHandle te) {
    if (GLOBALVARIABLES_EZDATAHANDLE == nullptr) return 0;
    return UTILITIES_RETURNEZTFNUM(static_cast<VOVudTextHndl>(TheTabData().firstText), nullptr, te);
}

VOVudTextHndl UTILITIES_RETURNEZTFIELD(VOVudTextHndl list, SmallInt n) {
    if (n < 1) return nullptr;
    VOVudTextHndl node = list;
    for (SmallInt i = 1; i < n && node != nullptr; ++i) node = (**node).next;
    return node;
}

VOVudTextHndl UTILITIES_RETURNINDEXEDTEXT(VOVudTextHndl list, SmallInt n) { return UTILITIES_RETURNEZTFIELD(list, n); }

SmallInt UTILITIES_RETURNRCNFMAXLENGTH(SmallInt field) {
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
        case kEmployeesMode: return LengthFromTable(kEmployeeFieldLengths, field, 50);
        case kCompanyMode: return LengthFromTable(kCompanyFieldLengths, field, 50);
        case kLiabilitiesMode: return LengthFromTable(kLiabilitiesFieldLengths, field, 80);
        default: return 50;
    }
}

void UTILITIES_HANDLEPREVIEW2(WindowPtr& window) {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    for (;;) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 15, nullptr) || event.what != mouseDown) continue;
        WindowPtr hit = nullptr;
        if (FindWindow(event.where, &hit) == inGoAway && hit == window && TrackGoAway(window, event.where)) return;
    }
}

// ===========================================================================
// Control helpers and modal-dialog helpers
// ===========================================================================

// ---- Control helpers ---------------------------------------------------------

ControlHandle UTILITIES_GETCHANDLE(DialogPtr dialog, SmallInt item) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &handle, &box);
    return reinterpret_cast<ControlHandle>(handle);
}

void UTILITIES_MOVECONTROLASDIALOGITEM(DialogPtr dialog, SmallInt item, SmallInt h, SmallInt v) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &handle, &box);
    const Rect moved{v, h, SmallInt(box.bottom - box.top + v), SmallInt(box.right - box.left + h)};
    SetDialogItem(dialog, item, kind, handle, &moved);
    // Only a control item has a control to move; the handle of any other
    // item is its text or drawing procedure.
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) == noErr && control) MoveControl(control, h, v);
}

void UTILITIES_DRAWDEFAULT(DialogPtr /*dialog*/) {}

void UTILITIES_DRAWLILDEFAULT(DialogPtr dialog) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetDialogPort(dialog));
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, 1, &kind, &handle, &box);
    InsetRect(&box, -4, -4);
    if ((kind & ~itemDisable) == ctrlItem + btnCtrl) {
        PenSize(2, 2);
        FrameRoundRect(&box, 16, 16);
    }
    PenNormal();
    SetPort(saved);
}

void UTILITIES_DOMAKEDIRTY() { MOREUTILITIES_MAKEDIRTY(); }

// ---- Modal-dialog helpers -------------------------------------------------------

void UTILITIES_SETUPMM(DialogPtr dialog) {
    if (TEHandle te = GetDialogTextEditHandle(dialog)) {
        TEActivate(te);
        TESetSelect(0, 255, te);
    }
    UTILITIES_SETUPMMWINDOWREF(GetDialogWindow(dialog));
}

void UTILITIES_SETUPMMWINDOWREF(WindowPtr window) {
    // The platform's dialogs need no first run of ModalDialog to settle: the
    // invalidation below is what makes the window draw in full. (A run of
    // ModalDialog with UTILITIES_FAKEMMFILTER here would swallow the first
    // event meant for the caller's loop.)
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    CARBONSUPPORT_INVALIDATEWINDOW(window);
    SetPort(saved);
}

bool UTILITIES_FAKEMMFILTER(DialogPtr /*dialog*/, EventRecord* /*event*/, DialogItemIndex* itemHit) {
    if (itemHit) *itemHit = 1;
    return true;
}

namespace {
// Edit > Cut, Copy, Paste, Clear and Select All on a text field of the
// program's own (no dialog item).
void EditFieldText(TEHandle field, SmallInt item) {
    switch (item) {
    case kEditUndoItem: platform::TEUndo(field); break;
    case kEditCutItem: TECut(field); break;
    case kEditCopyItem: TECopy(field); break;
    case kEditPasteItem: TEPaste(field); break;
    case kEditClearItem: TEDelete(field); break;
    case kEditSelectAllItem: TESetSelect(0, 32767, field); break;
    default: break;
    }
}

// The dialog's loop serves the Edit menu on its text: while the dialog is the
// modal window in front, that menu is shown as it is and the rest of the bar
// dimmed (platform/MenuBarService.h). Said at each event the loop hands
// UTILITIES_HANDLEMMMDOWN, OwnFieldEditCommand or HandleModalDialogEvent; a
// loop that hands them only its clicks says it itself once its dialog shows.
void ServeEditMenu(DialogPtr dialog) {
    if (dialog) platform::ServeMenusIn(GetDialogWindow(dialog), {kEditMenuID, kMainEditMenuID});
}

// Edit > Cut, Copy, Paste, Clear and Select All on the dialog's current text
// item, or else on field.
void EditDialogText(DialogPtr dialog, SmallInt item, TEHandle field = nullptr) {
    if (!GetDialogTextEditHandle(dialog)) {
        if (field) EditFieldText(field, item);
        return;  // no text item: the clipboard stays as it is
    }
    switch (item) {
    case kEditUndoItem: {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(dialog));
        platform::TEUndo(GetDialogTextEditHandle(dialog));
        SetPort(saved);
        break;
    }
    case kEditClearItem: DialogDelete(dialog); break;
    case kEditSelectAllItem:
        SelectDialogItemText(dialog, GetDialogKeyboardFocusItem(dialog), 0, 32767);
        break;
    case kEditCutItem:
        DialogCut(dialog);
        ZeroScrap();
        TEToScrap();
        break;
    case kEditCopyItem:
        DialogCopy(dialog);
        ZeroScrap();
        TEToScrap();
        break;
    case kEditPasteItem:
        TEFromScrap();
        DialogPaste(dialog);
        break;
    default: break;
    }
}

// The Edit items that act on a dialog's text, enabled while the menus are
// tracked over a dialog with a current text item; put back as they were.
class DialogEditItemsEnabled {
public:
    DialogEditItemsEnabled(DialogPtr dialog, TEHandle field) {
        // Undo is offered only while the field has a change to undo.
        TEHandle text = dialog && GetDialogTextEditHandle(dialog) ? GetDialogTextEditHandle(dialog) : field;
        for (SmallInt id : {kEditMenuID, kMainEditMenuID}) {
            MenuRef menu = GetMenuHandle(id);
            if (!menu || CountMenuItems(menu) < kEditUndoItem) continue;
            const bool undo = platform::TECanUndo(text);
            if (IsMenuItemEnabled(menu, kEditUndoItem) == undo) continue;
            if (undo) EnableMenuItem(menu, kEditUndoItem); else DisableMenuItem(menu, kEditUndoItem);
            changed_.push_back({menu, !undo});
        }
        if (!field && (!dialog || !GetDialogTextEditHandle(dialog))) return;
        for (SmallInt id : {kEditMenuID, kMainEditMenuID}) {
            MenuRef menu = GetMenuHandle(id);
            if (!menu) continue;
            for (SmallInt item : {kEditCutItem, kEditCopyItem, kEditPasteItem, kEditClearItem, kEditSelectAllItem}) {
                if (item > CountMenuItems(menu) || (id == kMainEditMenuID && item == kEditSelectAllItem)) continue;
                if (IsMenuItemEnabled(menu, item)) continue;
                EnableMenuItem(menu, item);
                enabled_.push_back({menu, item});
            }
        }
    }
    ~DialogEditItemsEnabled() {
        for (const auto& [menu, item] : enabled_) DisableMenuItem(menu, item);
        for (const auto& [menu, wasEnabled] : changed_) {
            if (wasEnabled)
                EnableMenuItem(menu, kEditUndoItem);
            else
                DisableMenuItem(menu, kEditUndoItem);
        }
    }
    DialogEditItemsEnabled(const DialogEditItemsEnabled&) = delete;
    DialogEditItemsEnabled& operator=(const DialogEditItemsEnabled&) = delete;

private:
    std::vector<std::pair<MenuRef, SmallInt>> enabled_;
    std::vector<std::pair<MenuRef, bool>> changed_;  // Undo's item, and whether it was enabled
};
}  // namespace

namespace {
// UTILITIES_HANDLEMMMDOWN; an Edit > Paste on field is handed to paste when it is given.
bool HandleMenuBarOrDrag(EventRecord& event, DialogPtr dialog, TEHandle field, const std::function<void()>& paste) {
    ServeEditMenu(dialog);
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    if (part == inMenuBar) {
        long choice = 0;
        {
            DialogEditItemsEnabled edit(dialog, field);
            choice = MenuSelect(event.where);
        }
        const SmallInt menu = SmallInt(choice >> 16), item = SmallInt(choice & 0xFFFF);
        if (menu == kEditMenuID || (menu == kMainEditMenuID && item != kEditSelectAllItem)) {
            if (item == kEditPasteItem && paste && field && !GetDialogTextEditHandle(dialog))
                paste();
            else
                EditDialogText(dialog, item, field);
        }
        HiliteMenu(0);
        return true;
    }
    if (part == inDrag && dialog && window == GetDialogWindow(dialog)) {
        DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
        return true;
    }
    return false;
}
}  // namespace

bool UTILITIES_HANDLEMMMDOWN(EventRecord& event, DialogPtr dialog, TEHandle field) {
    return HandleMenuBarOrDrag(event, dialog, field, {});
}

void UTILITIES_EDITDIALOGTEXT(DialogPtr dialog, SmallInt item) { EditDialogText(dialog, item); }

void utilities::OfferUndoFor(TEHandle te) {
    const bool undo = platform::TECanUndo(te);
    for (SmallInt id : {kEditMenuID, kMainEditMenuID}) {
        MenuRef menu = GetMenuHandle(id);
        if (!menu || CountMenuItems(menu) < kEditUndoItem) continue;
        if (undo)
            EnableMenuItem(menu, kEditUndoItem);
        else
            DisableMenuItem(menu, kEditUndoItem);
    }
}

namespace utilities {
EventRecord KeyEvent(uint8_t ch) {
    EventRecord e{};
    e.what = keyDown;
    e.message = ch;
    e.when = UInt32(TickCount());
    e.modifiers = btnState;
    return e;
}

bool OwnFieldEditCommand(DialogPtr dialog, TEHandle field, EventRecord& event, bool* changed,
                         const std::function<void(uint8_t)>& typeChar) {
    if (changed) *changed = false;
    ServeEditMenu(dialog);
    auto textOf = [&] { return field && *field ? platform::TEText(field) : std::string(); };
    const std::string before = textOf();
    std::function<void()> paste;
    if (typeChar && field) {
        // Control characters are left out, and line breaks too in a one-line field.
        paste = [&] {
            if (!platform::ScrapHas(kScrapFlavorTypeText)) return;
            const std::string clip = platform::ScrapBytes(kScrapFlavorTypeText);
            TEDelete(field);
            const bool oneLine = platform::TEIsOneLine(field);
            for (char c : clip) {
                const uint8_t ch = uint8_t(c);
                if (ch < kSpaceCharCode && (ch != kReturnCharCode || oneLine)) continue;
                if (ch != kDeleteCharCode) typeChar(ch);
            }
        };
    }
    const bool key = event.what == keyDown || event.what == autoKey;
    if (event.what == mouseDown) {
        WindowPtr window = nullptr;
        const WindowPartCode part = FindWindow(event.where, &window);
        if (part != inMenuBar && part != inDrag) return false;
    } else if (!field || !key) {
        return false;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (dialog) SetPortWindowPort(GetDialogWindow(dialog));
    bool taken = false;
    if (!key) {
        taken = HandleMenuBarOrDrag(event, dialog, field, paste);
    } else if (const char c = char(event.message & charCodeMask);
               paste && (event.modifiers & cmdKey) && (c == 'v' || c == 'V')) {
        paste();
        taken = true;
    } else {
        taken = platform::TextFieldEditKey(field, event);
    }
    SetPort(saved);
    if (taken && changed) *changed = textOf() != before;
    return taken;
}
}  // namespace utilities

void UTILITIES_SETUPPRMODE(bool /*on*/) {}

// ---- One step of a modal dialog's own loop ------------------------------------

namespace {
utilities::HelpViewerEventTest gHelpViewerEventTest = nullptr;

void ResetModalLoopServices() { gHelpViewerEventTest = nullptr; }
const GlobalReset kResetModalLoopServices(&ResetModalLoopServices);

bool IsResumeEvent(const EventRecord& event) {
    return event.what == osEvt && ((event.message >> 24) & 0xFF) == suspendResumeMessage &&
           (event.message & resumeFlag) != 0;
}
}  // namespace

namespace utilities {

Str255 Quoted(const Str255& name) {
    Str255 s("\"");
    s += name;
    s += "\"";
    return s;
}

void SetHelpViewerService(HelpViewerEventTest test) { gHelpViewerEventTest = test; }

bool AskQuestion(const Str255& question) {
    ParamText(question, Str255(), Str255(), Str255());
    return CautionAlert(1041, nullptr) == 1;
}

void AttachPopupMenu(ControlHandle popup, MenuRef menu, SmallInt choice) {
    if (!popup) return;
    SetControlPopupMenuHandle(popup, menu);
    const SmallInt count = menu ? CountMenuItems(menu) : 0;
    SetControlMinimum(popup, count > 0 ? 1 : 0);
    SetControlMaximum(popup, count);
    SetControlValue(popup, count > 0 ? std::max<SmallInt>(std::min(choice, count), 1) : 0);
}

// Alert 1045 with the parameters set, by its icon.
static DialogItemIndex ShowMessageAlert(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Note:
            return NoteAlert(kMessageAlert, nullptr);
        case MessageIcon::Caution:
            return CautionAlert(kMessageAlert, nullptr);
        case MessageIcon::Stop:
            break;
    }
    return StopAlert(kMessageAlert, nullptr);
}

DialogItemIndex MessageAlert(MessageIcon icon, const Str255& text) {
    ParamText(text, Str255(), Str255(), Str255());
    return ShowMessageAlert(icon);
}

DialogItemIndex MessageAlertWhole(MessageIcon icon, const std::string& utf8) {
    constexpr std::size_t kPiece = 255, kPieces = 4;
    std::string text = Utf8ToMacRoman(utf8);
    if (text.size() > kPiece * kPieces) {
        const std::size_t space = text.rfind(' ', kPiece * kPieces - 1);
        text.resize(space == std::string::npos || space == 0 ? kPiece * kPieces - 1 : space);
        text += '\xC9';  // "…"
    }
    Str255 pieces[kPieces];
    for (std::size_t k = 0; k < kPieces && k * kPiece < text.size(); ++k)
        pieces[k] = Str255::fromBytes(std::string_view(text).substr(k * kPiece, kPiece));
    ParamText(pieces[0], pieces[1], pieces[2], pieces[3]);
    return ShowMessageAlert(icon);
}

Handle DialogItemHandle(DialogPtr dialog, DialogItemIndex item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &type, &h, &box);
    return h;
}

Str255 DialogItemString(DialogPtr dialog, DialogItemIndex item) {
    Str255 text;
    if (Handle h = DialogItemHandle(dialog, item)) GetDialogItemText(h, text);
    return text;
}

void SetDialogItemString(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    if (Handle h = DialogItemHandle(dialog, item)) SetDialogItemText(h, text);
}

namespace {
bool RefuseItem(DialogPtr dialog, DialogItemIndex item, const std::string& message) {
    StopMessage(Str255::fromBytes(message));
    SelectDialogItemText(dialog, item, 0, 32767);
    return false;
}
}  // namespace

bool TakeWholeNumberItem(DialogPtr dialog, DialogItemIndex item, const char* what, int64_t low, int64_t high,
                         LongInt& value, bool blankIsZero) {
    const Str255 text = DialogItemString(dialog, item);
    if (blankIsZero ? ReadFieldWholeNumber(text, value, low, high) : ReadWholeNumber(text, value, low, high))
        return true;
    return RefuseItem(dialog, item,
                      std::string("The ") + what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ".");
}

bool TakeNumberItem(DialogPtr dialog, DialogItemIndex item, const char* what, int d, int64_t low, int64_t high,
                    LongInt& value) {
    if (ReadFieldNumber(DialogItemString(dialog, item), d, value, low, high)) return true;
    const double scale = double(PowerOfTen(d));
    return RefuseItem(dialog, item,
                      std::string("The ") + what + " must be a number " +
                          RangeText(double(low) / scale, double(high) / scale, std::max(d, 2)) + ".");
}

bool TakeRealItem(DialogPtr dialog, DialogItemIndex item, const char* what, double low, double high, double& value) {
    if (ReadFieldReal(DialogItemString(dialog, item), value, low, high)) return true;
    return RefuseItem(dialog, item, std::string("The ") + what + " must be a number " + RangeText(low, high) + ".");
}

bool TakeDateItem(DialogPtr dialog, DialogItemIndex item, const char* what, LongWord& seconds, bool blankIsNone) {
    const Str255 text = DialogItemString(dialog, item);
    if (blankIsNone && OnlyBlanks(text)) {
        seconds = 0;
        return true;
    }
    if (ReadDate(text, seconds)) return true;
    return RefuseItem(dialog, item, std::string("The ") + what + " must be a date on the calendar, such as 12/31/2026.");
}

namespace {
ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}
}  // namespace

bool CheckBoxOn(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = ItemControl(dialog, item);
    return control && GetControlValue(control) != 0;
}

void SetCheckBox(DialogPtr dialog, DialogItemIndex item, bool on) {
    if (ControlHandle control = ItemControl(dialog, item)) SetControlValue(control, on ? 1 : 0);
}

void ToggleCheckBox(DialogPtr dialog, DialogItemIndex item) { SetCheckBox(dialog, item, !CheckBoxOn(dialog, item)); }

void EnableDialogItem(DialogPtr dialog, DialogItemIndex item, bool enabled) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &type, &h, &box);
    if (!h) return;
    const DialogItemType wanted = DialogItemType(enabled ? (type & ~itemDisable) : (type | itemDisable));
    if (wanted != type) SetDialogItem(dialog, item, wanted, h, nullptr);
    // A button that takes no clicks is drawn dimmed, from the first time it is shown.
    if ((wanted & ~itemDisable) == (ctrlItem | btnCtrl)) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(dialog, item, &control) == noErr && control)
            HiliteControl(control, enabled ? kControlNoPart : kControlInactivePart);
    }
}

DialogItemIndex HandleModalDialogEvent(DialogPtr dialog, EventRecord& event, const ModalEventOptions& options,
                                       SmallInt* iconCommand) {
    ServeEditMenu(dialog);
    if (options.helpViewer && *options.helpViewer && gHelpViewerEventTest &&
        gHelpViewerEventTest(event, *options.helpViewer))
        return 0;
    WindowPtr own = GetDialogWindow(dialog);
    switch (event.what) {
    case mouseDown: {
        if (UTILITIES_HANDLEMMMDOWN(event, dialog)) return 0;
        SmallInt command = 0;
        Point where = event.where;
        if (MYICONUTILS_CHECKICONCLICK(command, where, own)) {
            if (iconCommand) *iconCommand = command;
            return kIconButtonHit;
        }
        break;
    }
    case osEvt:
        if (IsResumeEvent(event)) {
            CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            return 0;
        }
        break;
    case updateEvt:
        if (EventWindow(event) != own) {
            DotheUpdate(event);
        } else {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(own);
            BeginUpdate(own);
            DrawDialog(dialog);
            MYICONUTILS_UPDATEWINDOWICONS(own);
            EndUpdate(own);
            SetPort(saved);
        }
        return 0;
    case keyDown:
    case autoKey: {
        const uint8_t c = uint8_t(event.message & charCodeMask);
        // Return starts a line in a multi-line field; Enter is always OK.
        if (c == kEnterCharCode || (c == kReturnCharCode && !DialogReturnStartsLine(dialog))) return 1;
        const bool escape = (c == kEscapeCharCode && !IsClearKey(event)) ||
                            ((event.modifiers & cmdKey) && (c == 'w' || c == 'W'));
        if (escape && options.escape == EscapeKey::Cancel) return 2;
        if (escape && options.escape == EscapeKey::OK) return 1;
        break;
    }
    default: break;
    }
    DialogPtr which = nullptr;
    DialogItemIndex hit = 0;
    if (IsDialogEvent(&event) && DialogSelect(&event, &which, &hit) && which == dialog) return hit;
    return 0;
}

DialogItemIndex NextModalDialogItem(DialogPtr dialog, const ModalEventOptions& options, SmallInt* iconCommand) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    return HandleModalDialogEvent(dialog, event, options, iconCommand);
}

}  // namespace utilities

namespace utilities {
Str255 MoneyText(int64_t cents) {
    Str255 s;
    UTILITIES_DOLLARTOSTRING(cents, s, 2);
    return s;
}

Str255 ShortDateText(LongWord seconds) {
    Str255 s;
    UTILITIES_DATESTRINGWRAPPER(seconds, shortDate, s, nullptr);
    return s;
}
}  // namespace utilities

namespace utilities {
bool StepScrollBar(ControlHandle control, ControlPartCode part, SmallInt pageStep, SmallInt arrowStep) {
    if (!control) return false;
    const SmallInt value = GetControlValue(control);
    const SmallInt minimum = GetControlMinimum(control);
    const SmallInt maximum = GetControlMaximum(control);
    int step = 0;
    switch (part) {
    case kControlDownButtonPart: step = arrowStep; break;
    case kControlUpButtonPart: step = -arrowStep; break;
    case kControlPageDownPart: step = pageStep; break;
    case kControlPageUpPart: step = -pageStep; break;
    default: return false;
    }
    if ((step > 0 && value >= maximum) || (step < 0 && value <= minimum)) return false;
    SetControlValue(control, SmallInt(std::clamp(value + step, int(minimum), int(maximum))));
    return true;
}
}  // namespace utilities
