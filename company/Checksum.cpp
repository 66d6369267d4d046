#include "company/Checksum.h"

#include <cstring>
#include <string>

const int32_t CHECKSUM[kChecksumSchemes][8] = {
    {0, 0, 0, 0, 1, 1, 1, 1},   {0, 0, 0, 1, 2, 2, 2, 1},   {0, 0, 8, 0, 1, 1, 1, 1},   {0, 0, 27, 1, 1, 3, 0, 2},
    {0, 0, 9, 1, 1, 4, 0, 3},   {0, 2, 7, 1, 4, 4, 0, 4},   {0, 0, 9, 0, 1, 1, 1, 1},   {0, 0, 21, 0, 1, 1, 1, 1},
    {0, 0, 12, 0, 4, 5, 0, 1},  {0, 0, 19, 0, 4, 6, 0, 1},  {0, 0, 16, 0, 1, 1, 1, 1},  {0, 0, 13, 0, 1, 2, 1, 1},
    {1, 0, 12, 0, 4, 2, 1, 1},  {0, 0, 0, 0, 5, 7, 0, 5},   {0, 0, -2, 0, 1, 2, 1, 1},  {0, 1, 15, 0, 1, 1, 0, 1},
    {1, 0, 29, 0, 4, 8, 0, 6},  {1, 0, 21, 0, 4, 8, 0, 6},  {1, 0, 6, 0, 4, 9, 0, 7},   {1, 0, 23, 0, 4, 9, 0, 7},
    {0, 0, 0, 1, 1, 4, 0, 8},   {0, 0, 9, 0, 1, 1, 0, 1},   {0, 0, 9, 0, 1, 1, 0, 1},   {0, 0, 0, 0, 1, 2, 1, 1},
    {0, 0, 0, 1, 1, 2, 2, 1},   {0, 0, 31, 0, 6, 1, 1, 1},  {0, 0, 0, 1, 4, 4, 0, 9},   {0, 0, 5, 1, 4, 4, 0, 9},
    {0, 0, 0, 0, 1, 1, 1, 1},   {0, 0, 10, 0, 7, 5, 0, 1},  {0, 0, 11, 0, 4, 10, 1, 1}, {0, 0, 49, 0, 4, 10, 1, 2},
    {1, 0, 7, 0, 4, 11, 0, 1},  {0, 0, 7, 0, 4, 2, 0, 7},   {0, 0, 28, 0, 8, 12, 0, 1}, {0, 0, 7, 1, 4, 13, 0, 1},
    {1, 0, 15, 0, 4, 9, 0, 7},  {1, 0, 7, 0, 4, 8, 0, 6},   {1, 0, 8, 0, 4, 8, 0, 10},  {0, 0, 43, 0, 1, 1, 1, 1},
    {1, 0, 9, 0, 4, 2, 1, 1},   {0, 0, 0, 0, 1, 2, 1, 1},   {0, 1, 9, 0, 1, 11, 0, 1},  {0, 0, 36, 0, 1, 14, 0, 11},
    {0, 0, 53, 0, 9, 14, 0, 12}, {0, 0, 0, 0, 1, 11, 0, 1}, {1, 0, 0, 1, 4, 3, 0, 9},   {0, 0, 0, 0, 4, 15, 0, 1},
};

namespace {

enum Column { kFlags, kPad, kLength, kDirection, kCharacter, kWeight, kFold, kCheck };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int LetterIndex(char c) { return (c >= 'a' ? c - 'a' : c - 'A'); }  // 0 for A

void RemoveNonDigits(std::string& text) {
    std::string digits;
    for (char c : text)
        if (IsDigit(c)) digits.push_back(c);
    if (!digits.empty()) text = digits;
}

bool IsReqLength(const std::string& text, int32_t length) {
    const auto n = int32_t(text.size());
    if (length == 0) return true;
    if (length == -1) return n % 2 == 1;
    if (length == -2) return n % 2 == 0;
    return n == length;
}

void PadZeros_Front(std::string& text, int32_t length) {
    if (IsReqLength(text, length)) return;
    if (length > 0) {
        if (int32_t(text.size()) < length) text.insert(0, std::size_t(length) - text.size(), '0');
    } else if (length < 0) {
        text.insert(0, 1, '0');
    }
}

void PadZeros_2Dash5(std::string& text) {
    std::string first, second;
    const auto dash = text.find('-');
    if (dash != std::string::npos) {
        first = text.substr(0, dash);
        second = text.substr(dash + 1);
    } else {
        first = text.substr(0, 2);
        second = text.size() > 2 ? text.substr(2) : std::string();
    }
    PadZeros_Front(first, 2);
    PadZeros_Front(second, 5);
    text = first + second;
}

void PadZeros(int32_t method, std::string& text, int32_t length) {
    if (method == 1) PadZeros_Front(text, length);
    if (method == 2) PadZeros_2Dash5(text);
}

// Letters A-I, J-R 1-9 and S-Z from `sFirst` on.
int AlphaValue(char c, int sFirst) {
    const int k = LetterIndex(c);
    if (k < 9) return k + 1;
    if (k < 18) return k - 8;
    return sFirst + (k - 18);
}

int AlphaNoIosvz(char c) {
    static constexpr int kValues[26] = {11, 12, 13, 14, 15, 16, 17, 18, 0, 19, 20, 21, 22,
                                        23, 0, 24, 25, 26, 0, 27, 28, 0, 29, 30, 31, 0};
    return kValues[LetterIndex(c)];
}

int GetNumValue(int32_t method, char c) {
    if (IsDigit(c)) {
        if (method == 9) return c == '0' ? 10 : c - '0';
        return method >= 1 && method <= 9 ? c - '0' : -1;
    }
    const bool letter = IsLetter(c);
    switch (method) {
        case 1:
            return 0;
        case 2:
            if (letter) return AlphaValue(c, 2);
            return c == '/' ? 1 : (c == '-' || c == ' ') ? 0 : -1;
        case 3:
            return letter ? 0 : -1;
        case 4:
            return -1;
        case 5:
            if (letter) return 10 + LetterIndex(c);
            return c == ' ' ? 0 : -1;
        case 6:
            if (letter) return AlphaValue(c, 2);
            return (c == ' ' || c == '&' || c == '-') ? 0 : -1;
        case 7:
            return letter ? AlphaValue(c, 1) : -1;
        case 8:
            if (letter) return AlphaValue(c, 2);
            return (c == '&' || c == '-') ? 0 : -1;
        case 9:
            if (letter) return AlphaNoIosvz(c);
            return c == ' ' ? 0 : -1;
        default:
            return -1;
    }
}

int GetMultiplier(int32_t method, int i) {
    static constexpr int k4748[14] = {4, 7, 4, 8, 1, 3, 5, 2, 5, 6, 9, 8, 6, 3};
    static constexpr int k327654[6] = {3, 2, 7, 6, 5, 4};
    static constexpr int k2_64[6] = {2, 4, 8, 16, 32, 64};
    static constexpr int k713[3] = {7, 1, 3};
    static constexpr int k137[3] = {1, 3, 7};
    static constexpr int k379[3] = {3, 7, 9};
    switch (method) {
        case 1:
            return i % 2 == 0 ? 1 : 2;
        case 2:
            return i % 2 == 0 ? 2 : 1;
        case 3:
            return 2 + i % 8;
        case 4:
            return 2 + i % 6;
        case 5:
            return i % 3 == 0 ? 3 : i % 3 == 1 ? 7 : 1;
        case 6:
            if (i == 12) return 0;
            return k713[(i > 12 ? i - 1 : i) % 3];
        case 7:
            return i + 1;
        case 8:
            return k327654[i % 6];
        case 9:
            return k2_64[i % 6];
        case 10:
            if (i < 14) return k4748[i];
            return i % 2 == 0 ? 1 : 2;
        case 11:
            return k713[i % 3];
        case 12:
            if (i == 17) return 0;
            return k137[(i > 17 ? i - 1 : i) % 3];
        case 13:
            return i % 2 == 0 ? 3 : 1;
        case 14:
            return 1 + i % 9;
        case 15:
            return k379[i % 3];
        default:
            return 0;
    }
}

long Combine(int32_t method, long product) {
    if (method == 1 && product > 9) return product / 10 % 10 + product % 10 + (product >= 100 ? product / 100 : 0);
    if (method == 2 && product > 9) return product - 9;
    return product;
}

// The sum of the folded products; -1 for a character the scheme does not allow.
long CalcTotalProduct(const int32_t* row, const std::string& text) {
    long total = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char c = (row[kDirection] & 1) ? text[std::size_t(n - 1 - i)] : text[std::size_t(i)];
        const int value = GetNumValue(row[kCharacter], c);
        if (value < 0) return -1;
        total += Combine(row[kFold], long(value) * GetMultiplier(row[kWeight], i));
    }
    return total;
}

void OneDigit(char* check, long d) {
    check[0] = char('0' + d);
    check[1] = 0;
}
void TwoDigits(char* check, long d) {
    check[0] = char('0' + d / 10);
    check[1] = char('0' + d % 10);
    check[2] = 0;
}

void CalcModulus(int32_t method, long t, char* check) {
    static constexpr char kNoIosvz[] = "1234567890ABCDEFGHJKLMNPQRTUWXY";
    long d = 0;
    switch (method) {
        case 1:
            OneDigit(check, (10 - t % 10) % 10);
            return;
        case 2:
            d = 11 - t % 11;
            OneDigit(check, d >= 10 ? 0 : d);
            return;
        case 3:
            TwoDigits(check, 11 - t % 11);
            return;
        case 4:
            d = 11 - t % 11;
            if (d == 10) {
                check[0] = '+';
                check[1] = 0;
            } else {
                OneDigit(check, d == 11 ? 0 : d);
            }
            return;
        case 5:
            OneDigit(check, 9 - t % 9);
            return;
        case 6:
            d = 11 - t % 11;
            if (d != 10) OneDigit(check, d == 11 ? 0 : d);
            return;
        case 7:
            OneDigit(check, t % 10);
            return;
        case 8:
            d = 11 - t % 11;
            OneDigit(check, d == 10 ? 0 : d == 11 ? 1 : d);
            return;
        case 9:
            d = 11 - t % 11;
            OneDigit(check, d == 10 ? 1 : d == 11 ? 0 : d);
            return;
        case 10:
            d = t % 11;
            OneDigit(check, d == 10 ? 0 : d);
            return;
        case 11:
            TwoDigits(check, t % 11);
            return;
        case 12:
            d = 31 - t % 31;
            check[0] = kNoIosvz[d - 1];
            check[1] = 0;
            return;
        default:
            return;
    }
}

void IncLastDigit(std::string& text) {
    if (text.empty()) return;
    char& last = text.back();
    last = last == '9' ? '0' : char(last + 1);
}

int32_t CalcChecksumPriv(int32_t scheme, const std::string& number, char* check, int attempt) {
    const int32_t* row = CHECKSUM[scheme];
    std::string work = number;
    if (row[kFlags] & 1) RemoveNonDigits(work);
    PadZeros(row[kPad], work, row[kLength]);
    check[0] = 0;
    if (int(work.size()) >= kChecksumBufferSize || !IsReqLength(work, row[kLength])) return 0;
    const long total = CalcTotalProduct(row, work);
    if (total < 0) return 0;
    CalcModulus(row[kCheck], total, check);
    if (check[0] == 0 && row[kCheck] == 6 && attempt < 2) {
        std::string next = work;
        IncLastDigit(next);
        return CalcChecksumPriv(scheme, next, check, attempt + 1);
    }
    return 1;
}

}  // namespace

int32_t CalcChecksum(int32_t scheme, const char* number, char* check) {
    if (scheme < 0 || scheme >= kChecksumSchemes || !number || !check) return 0;
    const std::size_t length = strnlen(number, kChecksumBufferSize);
    if (length >= std::size_t(kChecksumBufferSize)) {
        check[0] = 0;
        return 0;
    }
    return CalcChecksumPriv(scheme, std::string(number, length), check, 1);
}
