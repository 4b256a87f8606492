/*
 * Checks the hex conversions: bytes become upper-case digit pairs. The way back is either lenient
 * or strict. The lenient form reads any non-hex digit as 0 and makes an odd last digit a byte of
 * its own. The strict form refuses such input.
 */
#include "server/hex_text.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(HexText, BytesToHexIsUpperCasePairs) {
    EXPECT_EQ(BytesToHex(std::string("\x0A\xFF", 2)), "0AFF");
    EXPECT_EQ(BytesToHex(""), "");
    EXPECT_EQ(BytesToHex(std::string(1, '\0')), "00");
}

TEST(HexText, HexToBytesIsLenient) {
    struct Case {
        const char* hex;
        std::string bytes;
    } cases[] = {
        {"0aff", std::string("\x0A\xFF", 2)},
        {"0AFF", std::string("\x0A\xFF", 2)},
        {"0aF", std::string("\x0A\x0F", 2)},  // a last single digit is a byte of its own
        {"", ""},
        {"zz", std::string(1, '\0')},  // not hex digits: 0
        {"g1", std::string(1, '\x01')},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToBytes(c.hex), c.bytes) << c.hex;
    // The strict form accepts mixed case but refuses odd length and non-hex digits.
    EXPECT_EQ(HexToBytesStrict("0aFF"), std::string("\x0A\xFF", 2));
    EXPECT_FALSE(HexToBytesStrict("0af"));
    EXPECT_FALSE(HexToBytesStrict("0g"));
}

}  // namespace
}  // namespace veltra
