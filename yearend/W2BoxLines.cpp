// The box-line texts of W-2 boxes 12 and 14: up to three lines separated by
// carriage returns, each a code, a blank and an amount with two decimals.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/MacText.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace yearend {

std::string CentsText(int64_t cents) {
    const bool negative = cents < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    std::string text = std::to_string(magnitude / 100) + ".";
    const unsigned rest = unsigned(magnitude % 100);
    text += char('0' + rest / 10);
    text += char('0' + rest % 10);
    return negative ? "-" + text : text;
}

int64_t ParseCents(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    if (at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 100;
    int64_t whole = 0, fraction = 0;
    int decimals = 0;
    bool point = false, digits = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == ',') continue;
        if (c == '.') {
            if (point) return 0;
            point = true;
            continue;
        }
        if (c == ' ') {
            // Trailing blanks only.
            for (; at < text.size(); ++at)
                if (text[at] != ' ') return 0;
            break;
        }
        if (c < '0' || c > '9') return 0;
        digits = true;
        if (!point) {
            if (whole > (kLimit - 9) / 10) return 0;  // refused, never wrapped
            whole = whole * 10 + (c - '0');
        } else if (decimals < 2) {
            fraction = fraction * 10 + (c - '0');
            ++decimals;
        }
    }
    if (!digits) return 0;
    if (decimals == 1) fraction *= 10;
    const int64_t cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

LongInt ClampToLongInt(int64_t value) {
    if (value > std::numeric_limits<LongInt>::max()) return std::numeric_limits<LongInt>::max();
    if (value < std::numeric_limits<LongInt>::min()) return std::numeric_limits<LongInt>::min();
    return LongInt(value);
}

std::string BoxLine(const std::string& code, int64_t amount) {
    return code.empty() ? CentsText(amount) : code + " " + CentsText(amount);
}

namespace {

// Digits with at most one point and an optional leading "-", nothing else.
bool IsAmount(std::string_view text) {
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digit = false, point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            digit = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

}  // namespace

void ParseBoxLine(std::string_view line, std::string& code, int64_t& amount) {
    code.clear();
    amount = 0;
    if (line.empty()) return;
    const std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) {
        code = std::string(line.substr(0, blank));
        amount = ParseCents(line.substr(blank + 1));
    } else if (IsAmount(line)) {
        amount = ParseCents(line);  // a line of an amount alone (Get Value's new line)
    } else {
        code = std::string(line.substr(0, 1));
        amount = line.size() > 2 ? ParseCents(line.substr(2)) : 0;
    }
}

namespace {

// Line n (1..3) of a box text.
std::string LineOf(const Str255& s, int n) {
    Str255 lines[3];
    W2REPORTUTILS_SPLITINTOLINES(s, lines[0], lines[1], lines[2]);
    return n >= 1 && n <= 3 ? std::string(lines[n - 1].bytes()) : std::string();
}

}  // namespace

int64_t BoxLineSum(const Str255& s) {
    int64_t sum = 0;
    for (int n = 1; n <= 3; ++n) {
        std::string code;
        int64_t amount = 0;
        ParseBoxLine(LineOf(s, n), code, amount);
        sum += amount;
    }
    return sum;
}

}  // namespace yearend

void W2REPORTUTILS_SPLITINTOLINES(const Str255& s, Str255& line1, Str255& line2, Str255& line3) {
    const std::string_view text = s.bytes();
    std::string parts[3];
    int at = 0;
    for (const char c : text) {
        if (c == '\r') {
            if (at < 2) ++at;  // further returns are dropped from line 3
            continue;
        }
        parts[at] += c;
    }
    line1 = Str255::fromBytes(parts[0]);
    line2 = Str255::fromBytes(parts[1]);
    line3 = Str255::fromBytes(parts[2]);
}

LongInt W2REPORTUTILS_SPLITBOXLINE(const Str255& s, LongInt& amount, Str255& code, SmallInt lineNo) {
    std::string c;
    int64_t cents = 0;
    yearend::ParseBoxLine(yearend::LineOf(s, lineNo), c, cents);
    code = Str255::fromBytes(c);
    amount = yearend::ClampToLongInt(cents);
    return amount;
}

void W2REPORTUTILS_STUFFBOXLINE(Str255& s, LongInt amount, const Str255& code, SmallInt lineNo) {
    Str255 lines[3];
    W2REPORTUTILS_SPLITINTOLINES(s, lines[0], lines[1], lines[2]);
    if (lineNo < 1 || lineNo > 3) return;
    std::string oldCode;
    int64_t present = 0;
    yearend::ParseBoxLine(lines[lineNo - 1].bytes(), oldCode, present);
    lines[lineNo - 1] = Str255::fromBytes(yearend::BoxLine(std::string(code.bytes()), present + int64_t(amount)));
    s = Str255::fromBytes(std::string(lines[0].bytes()) + "\r" + std::string(lines[1].bytes()) + "\r" +
                          std::string(lines[2].bytes()));
}

void W2REPORTUTILS_STUFFBOX12(LongInt amount, const Str255& code) {
    W2Data& data = W2REPORTUTILS_THEW2DATA;
    int slot = 0;
    // The slot that already holds this whole code (ignoring case) ...
    for (int k = 1; k <= 4 && !slot; ++k)
        if (EqualString(Str255(data.box[yearend::kW2Box12CodeField[k]]), code, false, false)) slot = k;
    // ... else the first slot that holds nothing yet.
    for (int k = 1; k <= 4 && !slot; ++k)
        if (data.box[yearend::kW2Box12CodeField[k]].empty() && data.box[yearend::kW2Box12AmountField[k]].empty())
            slot = k;
    if (!slot) return;  // every slot holds another code: dropped
    PStr<50>& codeText = data.box[yearend::kW2Box12CodeField[slot]];
    PStr<50>& amountText = data.box[yearend::kW2Box12AmountField[slot]];
    if (codeText.empty()) codeText = PStr<50>(code);
    const int64_t present = yearend::ParseCents(amountText.bytes());
    amountText = PStr<50>::fromBytes(yearend::CentsText(present + int64_t(amount)));
}

Str255 W2REPORTUTILS_YANKOUTZEROS(const Str255& s) {
    std::string out;
    for (int n = 1; n <= 3; ++n) {
        std::string code;
        int64_t amount = 0;
        yearend::ParseBoxLine(yearend::LineOf(s, n), code, amount);
        if (amount == 0) continue;
        if (!out.empty()) out += '\r';
        out += yearend::BoxLine(code, amount);
    }
    return Str255::fromBytes(out);
}

LongInt W2REPORTUTILS_PULLDOLLARAMOUNTS(const Str255& s) { return yearend::ClampToLongInt(yearend::BoxLineSum(s)); }
