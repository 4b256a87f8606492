#include "base/text_case.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(TextCase, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Bytes", "bYTES", true},
        {"bytes", "byte", false},
        {"@[", "`{", false},  // the bytes beside the letters do not fold
        {"期号", "期号", true},
        // Latin-1 letters are other bytes, not letters to fold (0xC0 is À, 0xE0 is à).
        {"\xC0", "\xE0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
    EXPECT_TRUE(StartsWithNoCase("HTTPS://x", "https://"));
    EXPECT_TRUE(StartsWithNoCase("http://", "http://"));
    EXPECT_FALSE(StartsWithNoCase("http:/", "http://"));
    EXPECT_FALSE(StartsWithNoCase("ftp://x", "http://"));
}

}  // namespace
}  // namespace veltra
