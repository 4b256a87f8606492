/*
 * Checks three integer readers. IntegerOfText reads an optional sign and the leading decimal
 * digits, saturating at the 64-bit limits. Int32OfText wraps into 32 bits. ParseNumber reads
 * digits in a chosen base.
 */
#include "base/text_integer.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(IntegerOfText, ReadsTheLeadingNumericPart) {
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {
        {"", 0},
        {"42", 42},
        {"043", 43},
        {"-17", -17},
        {"+17", 17},
        {"12.9", 12},
        {"-0.5", 0},
        {"7abc", 7},
        {"abc7", 0},
        {" 7", 0},
        {"-", 0},
        {"+-3", 0},
        {"20261211043", 20261211043},
        {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", INT64_MIN},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
    };
    // A leading space, a lone sign or two signs give 0, and reading stops at the first non-digit,
    // so 12.9 gives 12 and -0.5 gives 0.
    for (const Case& c : cases) EXPECT_EQ(IntegerOfText(c.text), c.value) << c.text;
}

TEST(IntegerOfText, WrapsToThirtyTwoBits) {
    EXPECT_EQ(Int32OfText("-2147483648"), INT32_MIN);
    // Wrapping is modulo 2^32, so 2147483648 becomes INT32_MIN and 4294967297 becomes 1.
    EXPECT_EQ(Int32OfText("2147483648"), INT32_MIN);
    EXPECT_EQ(Int32OfText("4294967297"), 1);
    EXPECT_EQ(WrapInt32(int64_t{INT32_MAX} + 1), INT32_MIN);
}

TEST(TextInteger, ParseNumberInEachBase) {
    EXPECT_EQ(ParseNumber("ff", kBase16), 255);
    EXPECT_EQ(ParseNumber("FF", kBase16), 255);
    // The invalid x still shifts the 1 up one place while adding nothing: 1 * 16 + 0 = 16.
    EXPECT_EQ(ParseNumber("1x", kBase16), 16);  // invalid digits weigh nothing
    EXPECT_EQ(ParseNumber("17", kBase8), 15);
    EXPECT_EQ(ParseNumber("101", kBase2), 5);
    EXPECT_EQ(ParseNumber("0042"), 42);
    EXPECT_EQ(ParseNumber("12ab", kBase10), 12);
}

}  // namespace
}  // namespace veltra
