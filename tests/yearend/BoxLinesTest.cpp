// The box-line texts of W-2 boxes 12 and 14, and amounts as form text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace {

using yearend::kW2Box12AmountField;
using yearend::kW2Box12CodeField;

std::string Text(const Str255& s) { return std::string(s.bytes()); }

TEST(BoxLines, AmountsAsFormText) {
    const struct {
        int64_t cents;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {123456, "1234.56"},
        {int64_t(2147483647) + 1, "21474836.48"},  // past 32 bits
        {-9000000000000, "-90000000000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(yearend::CentsText(c.cents), c.text);
        EXPECT_EQ(yearend::ParseCents(c.text), c.cents);
    }
    const struct {
        const char* text;
        int64_t cents;
    } parsed[] = {
        {"1,234.5", 123450}, {"12.509", 1250}, {"7", 700}, {"-.5", -50}, {"abc", 0},
        {"1.2.3", 0},        {"", 0},          {"12.50 ", 1250},
    };
    for (const auto& p : parsed) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(yearend::ParseCents(p.text), p.cents);
    }
}

// Splitting into three lines, reading one line, adding into one line, the
// zero filter and the sum.
TEST(BoxLines, SplitReadStuffYankAndSum) {
    Str255 l1, l2, l3;
    W2REPORTUTILS_SPLITINTOLINES(Str255("A 1.00\rB 2.00\rC 3.00\rD 4.00"), l1, l2, l3);
    EXPECT_EQ(Text(l1), "A 1.00");
    EXPECT_EQ(Text(l2), "B 2.00");
    EXPECT_EQ(Text(l3), "C 3.00D 4.00") << "later returns are dropped from line 3";

    const struct {
        const char* text;
        SmallInt line;
        const char* code;
        LongInt amount;
    } reads[] = {
        {"A 5.00\rDD 250.00\r", 1, "A", 500},
        {"A 5.00\rDD 250.00\r", 2, "DD", 25000},  // a whole code
        {"A 5.00\rDD 250.00\r", 3, "", 0},        // a missing line
        {"Z:7.25", 1, "Z", 725},                  // one separating character, no blank
        {" 12.00", 1, "", 1200},                  // a line without a code
        {"A 5.00\r100.00", 2, "", 10000},        // an amount alone
        {"7", 1, "", 700},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string(r.text) + " line " + std::to_string(r.line));
        LongInt amount = -1;
        Str255 code("x");
        EXPECT_EQ(W2REPORTUTILS_SPLITBOXLINE(Str255(r.text), amount, code, r.line), r.amount);
        EXPECT_EQ(amount, r.amount);
        EXPECT_EQ(Text(code), r.code);
    }

    Str255 box14("A 0.00\rSD 0.00\r\r");
    W2REPORTUTILS_STUFFBOXLINE(box14, 1250, Str255("SD"), 2);
    W2REPORTUTILS_STUFFBOXLINE(box14, 250, Str255("SD"), 2);
    EXPECT_EQ(Text(box14), "A 0.00\rSD 15.00\r");
    EXPECT_EQ(Text(W2REPORTUTILS_YANKOUTZEROS(box14)), "SD 15.00") << "zero lines go, no trailing return";
    EXPECT_EQ(Text(W2REPORTUTILS_YANKOUTZEROS(Str255("A 1.00\rB 0.00\rC -2.00"))), "A 1.00\rC -2.00");
    EXPECT_EQ(Text(W2REPORTUTILS_YANKOUTZEROS(Str255("A 0.00\r\r"))), "");
    EXPECT_EQ(Text(W2REPORTUTILS_YANKOUTZEROS(Str255(" 2.00\rA 0.00\r3"))), "2.00\r3.00") << "lines without a code";
    EXPECT_EQ(W2REPORTUTILS_PULLDOLLARAMOUNTS(Str255("A 1.00\rB 2.50\rC 3.25")), 675);
    EXPECT_EQ(yearend::BoxLineSum(Str255("A 20000000.00\rB 20000000.00")), int64_t(4000000000))
        << "the sum does not wrap at 32 bits";
}

// Box 12: whole codes matched whole and ignoring case; a repeated code adds
// into its slot; no code takes the first slot without one; a fifth code is dropped.
TEST(BoxLines, Box12SlotsMatchWholeCodes) {
    GLOBALVARIABLES_RESETALL();
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    W2REPORTUTILS_STUFFBOX12(1000, Str255("DD"));
    W2REPORTUTILS_STUFFBOX12(25000, Str255("D"));
    W2REPORTUTILS_STUFFBOX12(500, Str255("dd"));
    W2REPORTUTILS_STUFFBOX12(100, Str255(""));
    W2REPORTUTILS_STUFFBOX12(7000, Str255("AA"));
    W2REPORTUTILS_STUFFBOX12(300, Str255("E"));  // every slot taken by another code
    const struct {
        const char* code;
        const char* amount;
    } slots[5] = {{}, {"DD", "15.00"}, {"D", "250.00"}, {"", "1.00"}, {"AA", "70.00"}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Text(Str255(d.box[kW2Box12CodeField[k]])), slots[k].code);
        EXPECT_EQ(Text(Str255(d.box[kW2Box12AmountField[k]])), slots[k].amount);
    }
    GLOBALVARIABLES_RESETALL();
}

}  // namespace
