// Check digits of account numbers under the numbering schemes.
#include <gtest/gtest.h>

#include <string>

#include "company/Checksum.h"

namespace {

// Each row is scheme, number, expected return value and expected check text. A refused number
// returns 0 and leaves the buffer as the empty text it was given, while an accepted one returns 1
// and fills in one or two characters, such as "02" for scheme 4.
TEST(Checksum, KnownNumbers) {
    const struct {
        int32_t scheme;
        const char* number;
        int32_t result;
        const char* check;
    } cases[] = {
        {0, "12345", 1, "9"},
        {2, "12345678", 1, "2"},
        {2, "1234567", 0, ""},
        {4, "123456789", 1, "02"},
        {5, "1234567", 1, "4"},
        {5, "5-123", 1, "4"},
        {13, "abc", 1, "4"},
        {37, "1000003", 1, "7"},
        {12, "12-3.456.789", 0, ""},
        {1, "12A/", 1, "2"},
        {44, "not allowed!", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scheme) + " " + c.number);
        char check[8] = "";
        EXPECT_EQ(CalcChecksum(c.scheme, c.number, check), c.result);
        EXPECT_STREQ(check, c.check);
    }
}

// The buffer starts as "x" here, so a call that merely emptied it would be noticed.
TEST(Checksum, SchemesOutsideTheTableLeaveTheCheckAlone) {
    for (int32_t scheme : {-1, 48, 1000}) {
        char check[8] = "x";
        EXPECT_EQ(CalcChecksum(scheme, "12345", check), 0) << scheme;
        EXPECT_STREQ(check, "x");
    }
}

TEST(Checksum, InputLongerThanTheWorkingBufferIsRefused) {
    const std::string longNumber(2000, '7');
    // One byte of the buffer is left for the terminator: a number of kChecksumBufferSize - 1
    // digits is accepted and one digit more is refused.
    const std::string justFits(kChecksumBufferSize - 1, '7');
    char check[8] = "";
    EXPECT_EQ(CalcChecksum(0, longNumber.c_str(), check), 0);
    EXPECT_STREQ(check, "");
    EXPECT_EQ(CalcChecksum(15, std::string(kChecksumBufferSize, '1').c_str(), check), 0);
    EXPECT_EQ(CalcChecksum(0, justFits.c_str(), check), 1);
}

}  // namespace
