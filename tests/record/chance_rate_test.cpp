// The chance rate: for each plan type and period setting, the chance through the kind's
// own check set against a count of the 216 outcomes written here from the rules of the
// plan types, without the kinds.
#include "record/chance_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "plan/plan_type_classifier.h"

namespace veltra {
namespace {

using Rule = std::function<bool(int, int, int)>;

bool Has(int a, int b, int c, int face) {
    return a == face || b == face || c == face;
}

struct Case {
    const char* type;
    const char* forecast;
    int periods;
    Rule hits;  // the rule of the plan type for one draw a, b, c
};

TEST(ChanceRate, EveryPlanTypeAndPeriodSettingMatchesAnIndependentCount) {
    const Case cases[] = {
        {"和值大小", "大", 3, [](int a, int b, int c) { return a + b + c >= 11; }},
        {"和值大小", "小", 1, [](int a, int b, int c) { return a + b + c <= 10; }},
        {"和值大小", "大", 2, [](int a, int b, int c) { return a + b + c >= 11; }},
        {"和值单双", "单", 2, [](int a, int b, int c) { return (a + b + c) % 2 == 1; }},
        {"和值单双", "双", 3, [](int a, int b, int c) { return (a + b + c) % 2 == 0; }},
        {"百位定3码", "01 02 03", 1, [](int a, int, int) { return a <= 3; }},
        {"十位定2码", "04 06", 2, [](int, int b, int) { return b == 4 || b == 6; }},
        {"个位定1码", "05", 3, [](int, int, int c) { return c == 5; }},
        {"独胆定1码", "03", 1, [](int a, int b, int c) { return Has(a, b, c, 3); }},
        {"独胆定2码", "01,06", 3,
         [](int a, int b, int c) { return Has(a, b, c, 1) || Has(a, b, c, 6); }},
        // The same-number types look for the repeated face among adjacent dice.
        {"三同号复选", "444", 1, [](int a, int b, int c) { return a == 4 && b == 4 && c == 4; }},
        {"二同号复选", "22", 2,
         [](int a, int b, int c) { return (a == 2 && b == 2) || (b == 2 && c == 2); }},
        {"一同号复选", "5", 3, [](int a, int b, int c) { return Has(a, b, c, 5); }},
        {"二不同号", "1,2,3,4", 1,
         [](int a, int b, int c) {
             int n = 0;
             for (int f = 1; f <= 4; ++f) n += Has(a, b, c, f);
             return n >= 2;
         }},
        {"三不同号", "2,3,5,6", 3,
         [](int a, int b, int c) {
             int n = 0;
             for (int f : {2, 3, 5, 6}) n += Has(a, b, c, f);
             return n >= 3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.forecast + " " + std::to_string(c.periods));
        int counted = 0;
        for (int a = 1; a <= 6; ++a) {
            for (int b = 1; b <= 6; ++b) {
                for (int d = 1; d <= 6; ++d) counted += c.hits(a, b, d) ? 1 : 0;
            }
        }
        const auto kind = KindForPlanType(c.type, c.type);
        ASSERT_TRUE(kind);
        const int outcomes = OutcomesHit(*kind, c.forecast);
        EXPECT_EQ(outcomes, counted);
        const double expected = 1.0 - std::pow(1.0 - counted / 216.0, c.periods);
        EXPECT_NEAR(WindowChance(outcomes, c.periods), expected, 1e-12);
    }
}

TEST(ChanceRate, TheDefaultPlanWithThreePeriodsIsSevenEighths) {
    const auto kind = KindForPlanType("和值大小", "和值大小");
    ASSERT_TRUE(kind);
    EXPECT_EQ(OutcomesHit(*kind, "大"), 108);
    EXPECT_DOUBLE_EQ(WindowChance(108, 3), 0.875);
    EXPECT_EQ(OutcomesHit(*kind, "中"), 0) << "a forecast of the wrong shape never hits";
}

}  // namespace
}  // namespace veltra
