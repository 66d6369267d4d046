/*
 * Checks the conversions between UTF-8 and Mac Roman, and the string and number calls that work on
 * length-counted Mac Roman strings. Most tests walk a table of inputs and expected results and
 * name the failing row in the message. Text written as UTF-8 literals is converted on the way into
 * a Str255 and compared again through utf8(), so those tests also lean on the conversions checked
 * first. The tests share no state and can run in any order.
 */
#include "platform/MacText.h"

#include <gtest/gtest.h>

namespace {

// Takes the bytes as they are, without the UTF-8 conversion a literal gets. The lone 0xA5 in the
// StringToNum table needs this: read as UTF-8 it would become '?', 0x3F, whose low four bits are
// 15, and "1" plus that byte would give 25 instead of 15.
Str255 Bytes(std::string_view macRoman) { return Str255::fromBytes(macRoman); }

TEST(MacText, EveryByteRoundTripsThroughUtf8) {
    for (int c = 0; c < 256; ++c) {
        const std::string one(1, char(c));
        const std::string utf8 = MacRomanToUtf8(one);
        EXPECT_EQ(Utf8ToMacRoman(utf8), one) << "byte " << c;
        // UTF-8 uses one byte only for code points below 0x80, so a shorter result here would mean
        // a high byte had been mapped onto an ASCII character.
        if (c >= 0x80) {
            EXPECT_GE(utf8.size(), 2u) << "byte " << c << " must leave ASCII";
        }
    }
}

TEST(MacText, HighHalfFollowsThePublicMapping) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x80, "Ä"}, {0x8E, "é"}, {0xA5, "•"}, {0xA7, "ß"}, {0xAA, "™"}, {0xBD, "Ω"}, {0xC6, "∆"},
        {0xCA, "\u00A0"}, {0xD2, "“"}, {0xD5, "’"}, {0xDB, "€"}, {0xDE, "ﬁ"}, {0xF0, "\uF8FF"}, {0xFF, "ˇ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacRomanToUtf8(std::string(1, char(c.byte))), c.utf8) << int(c.byte);
    }
}

TEST(MacText, Utf8WithoutMacRomanFormBecomesQuestionMark) {
    // A well-formed character gives one '?' however many bytes it takes: U+4E2D is three bytes in
    // UTF-8. The malformed pair C0 80 below gives one for each byte.
    EXPECT_EQ(Utf8ToMacRoman("a\u4E2Db"), "a?b");
    EXPECT_EQ(Utf8ToMacRoman("\xFF" "x"), "?x");           // not UTF-8 at all
    EXPECT_EQ(Utf8ToMacRoman("\xC3"), "?");                // cut short
    EXPECT_EQ(Utf8ToMacRoman("\xC0\x80"), "??");           // overlong NUL
    EXPECT_EQ(Utf8ToMacRoman("\U0001F600"), "?");          // outside the table
    // Decomposed letters (as some file systems store names) are composed.
    EXPECT_EQ(Utf8ToMacRoman("Cafe\u0301"), "Caf\x8E");
    EXPECT_EQ(Utf8ToMacRoman("Re\u0301sume\u0301 1"), "R\x8Esum\x8E 1");  // marks amid plain ASCII
    EXPECT_EQ(Utf8ToMacRoman("x\u0301"), "x?");  // no composed form: mark is lost
}

TEST(MacText, PStrConvertsLiteralsToMacRoman) {
    Str31 s("Müller");
    EXPECT_EQ(s.size(), 6u);
    // Characters count from 1, so index 2 is the "ü". It is one byte here but two in the UTF-8
    // literal, which is why the size is 6 and not 7.
    EXPECT_EQ(s[2], 0x9F);
    EXPECT_EQ(s.utf8(), "Müller");
}

TEST(MacText, FourCCToStringReadsTheBytesAsMacRoman) {
    EXPECT_EQ(FourCCToString(FourCC("APPL")), "APPL");
    // The highest byte comes first: A9 is "©", then 61 62 63 are "abc".
    EXPECT_EQ(FourCCToString(0xA9616263), "©abc");
}

TEST(MacText, EqualStringHonoursCaseAndDiacriticSwitches) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSens, diacSens, equal;
    };
    // A switch set to true makes that difference count. "Résumé" and "RESUME" differ in both case
    // and marks, so they are equal only with both switches off.
    const Case cases[] = {
        {"Résumé", "Résumé", true, true, true},
        {"Résumé", "résumé", true, true, false},
        {"Résumé", "résumé", false, true, true},
        {"Résumé", "Resume", true, true, false},
        {"Résumé", "Resume", true, false, true},
        {"Résumé", "RESUME", true, false, false},
        {"Résumé", "RESUME", false, false, true},
        {"Résumé", "RÉSUMÉ", false, true, true},
        {"Øre", "ore", false, false, true},
        {"abc", "abcd", false, false, false},
        {"", "", true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualString(Str255(c.a), Str255(c.b), c.caseSens, c.diacSens), c.equal)
            << c.a << " / " << c.b << " case " << c.caseSens << " diac " << c.diacSens;
    }
}

TEST(MacText, UpperStringKeepsOrStripsMarks) {
    struct Case {
        const char* in;
        bool diacSens;
        const char* out;
    };
    // Stripping marks turns "ø" into "O", but "æ" and "œ" stay single letters and only change
    // case.
    const Case cases[] = {
        {"élan vital 42!", true, "ÉLAN VITAL 42!"},
        {"élan vital 42!", false, "ELAN VITAL 42!"},
        {"àâäãåçèêëìîïñòôöõùûüÿæøœ", true, "ÀÂÄÃÅÇÈÊËÌÎÏÑÒÔÖÕÙÛÜŸÆØŒ"},
        {"àâäãåçèêëìîïñòôöõùûüÿæøœ", false, "AAAAACEEEIIINOOOOUUUYÆOŒ"},
        {"ÁÉÍÓÚ", false, "AEIOU"},
        {"ß€•", true, "ß€•"},
    };
    for (const Case& c : cases) {
        Str255 s(c.in);
        // The string is changed in place, so each case builds its own.
        UpperString(s, c.diacSens);
        EXPECT_EQ(s.utf8(), c.out) << c.in << " diac " << c.diacSens;
    }
    // Single characters outside letters are left alone.
    for (int c = 0; c < 0x80; ++c) {
        if (c < 'a' || c > 'z') {
            EXPECT_EQ(MacRomanUpper(uint8_t(c)), c);
        }
    }
}

TEST(MacText, RelStringOrdersAfterFoldingThenByLength) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSens, diacSens;
        int result;
    };
    const Case cases[] = {
        {"apple", "apple", true, true, 0},
        {"apple", "banana", true, true, -1},
        {"banana", "apple", true, true, 1},
        {"Apple", "apple", true, true, -1},   // 'A' is below 'a'
        {"apple", "APPLE", false, true, 0},
        {"app", "apple", false, true, -1},    // a prefix sorts first
        {"apple", "app", false, true, 1},
        {"", "a", true, true, -1},
        {"éclair", "eclair", true, false, 0},
        {"éclair", "eclair", true, true, 1},  // 0x8E above 'e'
        {"Zoë", "zoe", false, false, 0},
        {"zoe", "Zoë", false, false, 0},
    };
    // The result is compared exactly with -1, 0 or 1, not just by sign.
    for (const Case& c : cases) {
        EXPECT_EQ(RelString(Str255(c.a), Str255(c.b), c.caseSens, c.diacSens), c.result)
            << c.a << " / " << c.b << " case " << c.caseSens << " diac " << c.diacSens;
    }
}

TEST(MacText, NumToStringWritesPlainDecimal) {
    struct Case {
        long n;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {1234567, "1234567"},
        {2147483647L, "2147483647"}, {-2147483647L - 1, "-2147483648"},
        {4294967295L, "-1"},  // the platform's long is 32 bits
    };
    for (const Case& c : cases) {
        // Starts with old text so that a result shorter than four characters, such as "0", shows
        // whether the length was replaced too.
        Str255 s("junk");
        NumToString(c.n, s);
        EXPECT_EQ(s.utf8(), c.text) << c.n;
    }
}

TEST(MacText, StringToNumTakesLowFourBitsOfEveryCharacter) {
    struct Case {
        std::string text;
        long n;
    };
    // Each character adds its low four bits after the total is multiplied by ten. "CAT" is 0x43,
    // 0x41, 0x54, so 3, 1, 4 make 314. Totals wrap at 32 bits, and a leading minus negates the
    // wrapped value: 4294967295 becomes -1, so "-4294967295" gives 1.
    const Case cases[] = {
        {"0", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"+5", 5},
        {"-23", -23},
        {"-0", 0},
        {"055", 55},
        {"12a", 121},  // 'a' is 0x61: digit 1
        {"2:", 30},    // ':' is 0x3A: digit 10
        {" 7", 7},     // a space is 0x20: digit 0
        {"CAT", 314},
        {"+CAT", 314},
        {"-CAT", -314},
        {"1-2", 1 * 100 + 13 * 10 + 2},  // a sign after the first character is a "digit" too
        {"2147483647", 2147483647L},
        {"2147483648", -2147483647L - 1},
        {"-2147483648", -2147483647L - 1},
        {"4294967295", -1},
        {"-4294967295", 1},
        {"4294967296", 0},
        {"99999999999", 1215752191},  // 99999999999 mod 2^32
        {"-99999999999", -1215752191},
        {std::string("1\xA5", 2), 15},  // a high byte: its low four bits, 5
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a call that left n unset would fail, even for the empty
        // string.
        long n = 12345;
        StringToNum(Bytes(c.text), &n);
        EXPECT_EQ(n, c.n) << '"' << c.text << '"';
    }
}

TEST(MacText, NumbersRoundTripThroughText) {
    // Includes both ends of the 32-bit range. The lowest is written as a subtraction because
    // 2147483648 does not fit a 32-bit long.
    for (long n : {0L, 1L, -1L, 42L, -999999L, 2147483647L, -2147483647L - 1}) {
        Str255 s;
        NumToString(n, s);
        long back = 0;
        StringToNum(s, &back);
        EXPECT_EQ(back, n);
    }
}

}  // namespace
