/*
 * Checks the dice item table against an independent reckoning. NamesOf derives every item name
 * that an outcome of three faces carries. One test compares those names with ItemsOfFaces and
 * HasItem over all 216 ordered outcomes. The other counts how many outcomes carry each name, then
 * checks DiceItemName, DiceItemOutcomes and DiceItemChance item by item, in table order.
 */
#include "stats/dice_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace veltra {
namespace {

// The item names an outcome has, decided here from the faces alone.
std::set<std::string> NamesOf(int a, int b, int c) {
    std::set<std::string> names;
    const int sum = a + b + c;
    names.insert("和值" + std::to_string(sum));
    // The threshold 11 splits the sums 3..10 from 11..18, which gives 108 outcomes on each side.
    names.insert(sum >= 11 ? "大" : "小");
    names.insert(sum % 2 ? "单" : "双");
    // The number of distinct faces decides the form: 1,1,1 gives 1, 1,1,5 gives 2, and three
    // different faces give 3. 三连号 is added only when the three distinct faces are consecutive; for
    // 2,3,4, low is 2 and both 3 and 4 are present.
    const std::set<int> distinct = {a, b, c};
    if (distinct.size() == 1) names.insert("三同号");
    if (distinct.size() == 2) names.insert("二同号");
    if (distinct.size() == 3) {
        names.insert("三不同号");
        const int low = *distinct.begin();
        if (distinct.count(low + 1) && distinct.count(low + 2)) names.insert("三连号");
    }
    // Faces are taken from the distinct set, so 1,1,5 adds 号码1 only once. The spread is the
    // largest distinct face minus the smallest, so 1,1,5 gives 跨度4.
    for (const int face : distinct) names.insert("号码" + std::to_string(face));
    names.insert("跨度" + std::to_string(*distinct.rbegin() - *distinct.begin()));
    return names;
}

TEST(DiceItems, EveryOutcomeHasTheItemsOfItsFaces) {
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c) {
                std::set<std::string> got;
                const DiceItemSet items = ItemsOfFaces({a, b, c});
                for (int item = 0; item < kDiceItemCount; ++item)
                    if (HasItem(items, item)) got.insert(std::string(DiceItemName(item)));
                // Streaming a, b and c makes a failure name its outcome, such as "115".
                EXPECT_EQ(got, NamesOf(a, b, c)) << a << b << c;
            }
}

TEST(DiceItems, ChancesCountTheOutcomes) {
    // Each name is counted once per ordered outcome, so every count is out of 216.
    std::map<std::string, int> outcomes;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c)
                for (const std::string& name : NamesOf(a, b, c)) ++outcomes[name];
    // The order every table shows, and the counts worked out by hand (a spread d ≥ 1:
    // 6 − d places for the lowest face, 6d ways to show both ends).
    const std::vector<std::pair<std::string, int>> expected = {
        {"和值3", 1},   {"和值4", 3},   {"和值5", 6},      {"和值6", 10},  {"和值7", 15},
        {"和值8", 21},  {"和值9", 25},  {"和值10", 27},    {"和值11", 27}, {"和值12", 25},
        {"和值13", 21}, {"和值14", 15}, {"和值15", 10},    {"和值16", 6},  {"和值17", 3},
        {"和值18", 1},  {"大", 108},    {"小", 108},       {"单", 108},    {"双", 108},
        {"三同号", 6},  {"二同号", 90}, {"三不同号", 120}, {"三连号", 24}, {"号码1", 91},
        {"号码2", 91},  {"号码3", 91},  {"号码4", 91},     {"号码5", 91},  {"号码6", 91},
        {"跨度0", 6},   {"跨度1", 30},  {"跨度2", 48},     {"跨度3", 54},  {"跨度4", 48},
        {"跨度5", 30}};
    // This guard makes the indexing of expected by item below stay in range.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kDiceItemCount));
    for (int item = 0; item < kDiceItemCount; ++item) {
        const auto& [name, count] = expected[static_cast<size_t>(item)];
        EXPECT_EQ(DiceItemName(item), name);
        EXPECT_EQ(outcomes[name], count) << name;
        EXPECT_EQ(DiceItemOutcomes(item), count) << name;
        // The chance is the outcome count over 216. For example, 和值10 has 27 outcomes, and 27/216
        // = 0.125.
        EXPECT_DOUBLE_EQ(DiceItemChance(item), count / 216.0) << name;
    }
}

}  // namespace
}  // namespace veltra
