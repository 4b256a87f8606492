#include "base/text_trim.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(Trim, RemovesAsciiBlanksAtBothEndsOnly) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b\t", "a b"},
        {"\r\nkey = value\r", "key = value"},
        {"\v1,2,3\f", "1,2,3"},
        // Bytes from 0x80 are text: a GBK or Latin-1 0xA0 and a full-width space stay.
        {"\xA0x\xA0", "\xA0x\xA0"},
        {"\xE3\x80\x80甲 ", "\xE3\x80\x80甲"},
        {std::string_view("\0a\0", 3), std::string_view("\0a\0", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
    }
}

TEST(Trim, LineBlanksLeaveOtherControlBytes) {
    EXPECT_EQ(Trim("\r\t 1,2,3 \t\r", kLineBlanks), "1,2,3");
    EXPECT_EQ(Trim("\v1,2,3\n", kLineBlanks), "\v1,2,3\n");
    EXPECT_EQ(Trim(" \t\r", kLineBlanks), "");
}

}  // namespace
}  // namespace veltra
