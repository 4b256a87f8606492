// Reading version texts: the numeric comparison of the update check, on every locale.
#include "app/update_check.h"

#include <gtest/gtest.h>

#include "tests/support/comma_locale.h"

namespace veltra {
namespace {

TEST(VersionNumber, ReadsTheLeadingDecimalWithAPointUnderAnyLocale) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"1.41", 1.41f}, {"1.5", 1.5f}, {" 1.5", 1.5f}, {"\t 2", 2.0f},     {"2.1.3", 2.1f},
        {"1.10", 1.1f},  {".5", 0.5f},  {"7.", 7.0f},   {"1,5", 1.0f},      {"", 0.0f},
        {" ", 0.0f},     {".", 0.0f},   {"v1.5", 0.0f}, {"-1.5", 0.0f},     {"1e3", 1.0f},
        {"0x10", 0.0f},  {"inf", 0.0f}, {"nan", 0.0f},  {"1.5 beta", 1.5f},
    };
    test::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << comma.Error();
    for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.text), c.value) << '"' << c.text << '"';
    // The offers that matter: newer, and the numeric (not segment-wise) order.
    EXPECT_GT(VersionNumber("1.5"), VersionNumber("1.41"));
    EXPECT_GT(VersionNumber(" 1.42"), VersionNumber("1.41"));
    EXPECT_FALSE(VersionNumber("1.10") > VersionNumber("1.9"));
}

}  // namespace
}  // namespace veltra
