/*
 * Checks the omission statistics on the hand-worked dozen-draw history. ComputeItemStats supplies
 * per-item counts, current and longest miss streaks, the longest hit run and the mean gap. The
 * TrendGrid gives a running omission per row, and its last row must match the current values.
 * ChanceOfMissRunAtLeast is checked against a brute force over every hit/miss sequence and at
 * extreme sizes. The draw selections of NewestDraws and DrawsOfDays are checked last.
 */
#include "stats/omission_stats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/draw_span.h"
#include "stats/trend_grid.h"
#include "tests/stats/stats_fixture.h"

namespace veltra {
namespace {

// Returns the index of the item with this name. An unknown name records a non-fatal failure and
// yields item 0, so the test carries on.
int ItemNamed(std::string_view name) {
    for (int item = 0; item < kDiceItemCount; ++item)
        if (DiceItemName(item) == name) return item;
    ADD_FAILURE() << "no item " << name;
    return 0;
}

TEST(ItemStats, DozenDrawsByHand) {
    struct Case {
        const char* name;
        int count, current, max, maxRun;
        // mean is the misses spread over count+1 gaps: before the first hit, between hits and
        // after the last. For 大, hits in rows 3 4 6 8 10 leave 7 misses over 6 gaps, which is 7/6.
        // 和值11 with no hits gives 12/1.
        double mean;
    };
    // Worked out from the hit rows listed beside each case.
    const Case cases[] = {
        {"大", 5, 2, 2, 2, 7.0 / 6},        // 3 4 6 8 10
        {"小", 7, 0, 2, 2, 5.0 / 8},        // 1 2 5 7 9 11 12
        {"单", 4, 0, 5, 1, 8.0 / 5},        // 1 3 6 12
        {"双", 8, 1, 1, 5, 4.0 / 9},        // 2 4 5 7 8 9 10 11
        {"三同号", 2, 4, 6, 1, 10.0 / 3},   // 1 8
        {"二同号", 4, 0, 4, 1, 8.0 / 5},    // 3 5 7 12
        {"三不同号", 6, 1, 2, 3, 6.0 / 7},  // 2 4 6 9 10 11
        {"三连号", 3, 2, 3, 1, 9.0 / 4},    // 2 6 10
        {"和值3", 1, 11, 11, 1, 11.0 / 2},  // 1
        {"和值10", 2, 1, 5, 1, 10.0 / 3},   // 5 11
        {"和值12", 2, 2, 5, 1, 10.0 / 3},   // 4 10
        {"和值11", 0, 12, 12, 0, 12.0},     // none
        {"号码1", 5, 1, 4, 2, 7.0 / 6},     // 1 2 7 9 11
        {"号码6", 5, 1, 2, 2, 7.0 / 6},     // 3 4 6 8 11
        {"跨度0", 2, 4, 6, 1, 10.0 / 3},    // 1 8
        {"跨度1", 3, 5, 5, 1, 9.0 / 4},     // 3 5 7
    };
    const std::vector<DiceDraw> draws = test::DozenDraws();
    const ItemStatsTable table = ComputeItemStats(draws);
    for (const Case& c : cases) {
        const ItemStats& s = table[static_cast<size_t>(ItemNamed(c.name))];
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_EQ(s.current, c.current) << c.name;
        EXPECT_EQ(s.max, c.max) << c.name;
        EXPECT_EQ(s.maxRun, c.maxRun) << c.name;
        EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.name;
    }
    const ItemStats& triple = table[kTripleItem];
    EXPECT_DOUBLE_EQ(triple.p, 6.0 / 216);
    EXPECT_DOUBLE_EQ(triple.expectedCount, 12 * 6.0 / 216);
    // With p = 6/216 = 1/36, the expected gap is (1−p)/p = 35. The current streak of 4 misses has
    // chance (35/36)^4. The expected count is 12/36 = 1/3.
    EXPECT_DOUBLE_EQ(triple.expectedGap, 35.0);
    EXPECT_NEAR(triple.chanceCurrent, std::pow(35.0 / 36, 4), 1e-15);
    // Nothing drawn: nothing missed yet, and every chance is certain.
    const ItemStats none = ComputeItemStats({})[kBigItem];
    EXPECT_EQ(none.current, 0);
    EXPECT_EQ(none.max, 0);
    EXPECT_EQ(none.chanceCurrent, 1.0);
    EXPECT_EQ(none.chanceMax, 1.0);
}

TEST(TrendGrid, RunningOmissionsCellByCell) {
    const TrendGrid grid(test::DozenDraws());
    ASSERT_EQ(grid.Rows(), 12);
    const std::pair<const char*, std::vector<int>> columns[] = {
        {"大", {1, 2, 0, 0, 1, 0, 1, 0, 1, 0, 1, 2}},
        {"小", {0, 0, 1, 2, 0, 1, 0, 1, 0, 1, 0, 0}},
        {"三同号", {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4}},
        {"三连号", {1, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}},
        {"号码1", {0, 0, 1, 2, 3, 4, 0, 1, 0, 1, 0, 1}},
        {"和值12", {1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2}},
        {"和值11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"跨度4", {1, 2, 3, 0, 1, 2, 3, 4, 0, 1, 2, 3}},
    };
    for (const auto& [name, omissions] : columns) {
        const int item = ItemNamed(name);
        for (int row = 0; row < 12; ++row) {
            // A row's omission is 0 on a hit, and otherwise the misses since the last hit, counted
            // from the first row. So 大 reads 1 and then 2 before its first hit in row 3. Hit must
            // be true exactly where the omission is 0.
            EXPECT_EQ(grid.Omission(row, item), omissions[static_cast<size_t>(row)])
                << name << " row " << row + 1;
            EXPECT_EQ(grid.Hit(row, item), omissions[static_cast<size_t>(row)] == 0);
        }
    }
    // Rows are oldest first, so row 6 is the seventh draw, period "007".
    EXPECT_EQ(grid.Draw(6).period, "007");
    EXPECT_EQ(grid.FaceCount(6, 1), 2);  // 1,1,2
    EXPECT_EQ(grid.FaceCount(6, 2), 1);
    EXPECT_EQ(grid.FaceCount(6, 3), 0);
    // The grid's last row and the footer agree.
    const ItemStatsTable table = ComputeItemStats(test::DozenDraws());
    for (int item = 0; item < kDiceItemCount; ++item)
        EXPECT_EQ(grid.Omission(11, item), table[static_cast<size_t>(item)].current);
}

// The chance by walking every hit/miss sequence of n draws.
double BruteForceChance(double p, int n, int longest) {
    double total = 0;
    // Each bit of hits is one draw. run counts consecutive misses and resets on a hit. Every
    // sequence whose longest miss run reaches longest adds its probability. With n ≤ 12 this walks
    // at most 4096 sequences.
    for (uint32_t hits = 0; hits < (1u << n); ++hits) {
        int run = 0, most = 0, count = 0;
        for (int i = 0; i < n; ++i) {
            const bool hit = (hits >> i) & 1u;
            count += hit;
            run = hit ? 0 : run + 1;
            most = std::max(most, run);
        }
        if (most >= longest) total += std::pow(p, count) * std::pow(1 - p, n - count);
    }
    return total;
}

TEST(ChanceOfMissRun, MatchesEveryHitMissSequence) {
    // longest runs from 0, which every sequence reaches, so the chance is 1. It goes up to n+1,
    // which no sequence reaches, so the chance is 0. Both ends are covered for each n.
    for (const double p : {1.0 / 216, 6.0 / 216, 91.0 / 216, 0.5, 0.9})
        for (int n = 0; n <= 12; ++n)
            for (int longest = 0; longest <= n + 1; ++longest)
                EXPECT_NEAR(ChanceOfMissRunAtLeast(p, n, longest), BruteForceChance(p, n, longest),
                            1e-13)
                    << "p=" << p << " n=" << n << " longest=" << longest;
}

TEST(ChanceOfMissRun, SmallChancesKeepTheirPrecision) {
    // All 40 draws missing an even chance: 2^-40, and a run of 40 in 41 draws:
    // misses 1..40 or 2..41 with draw 1 a hit, 2^-40 + 2^-41.
    EXPECT_DOUBLE_EQ(ChanceOfMissRunAtLeast(0.5, 40, 40), std::ldexp(1.0, -40));
    // 3·2^-41 = 2^-40 + 2^-41 exactly. An exact double comparison passes only if these low-order
    // digits survive, which a result formed as 1 minus a near-1 complement would lose.
    EXPECT_DOUBLE_EQ(ChanceOfMissRunAtLeast(0.5, 41, 40), std::ldexp(3.0, -41));
    // A year of draws and a miss run of 三同号 far beyond any seen: tiny, not 0 or 1.
    const double rare = ChanceOfMissRunAtLeast(6.0 / 216, 30000, 1500);
    EXPECT_GT(rare, 0.0);
    EXPECT_LT(rare, 1e-12);
    // ... and a run fair dice give in almost every year.
    EXPECT_GT(ChanceOfMissRunAtLeast(6.0 / 216, 30000, 150), 0.99);
}

TEST(DrawSpan, NewestAndDays) {
    std::vector<DiceDraw> history = test::DozenDraws();
    // Draws 1–5 fall on the first day, 6–9 on the second and 10–12 on the third.
    for (size_t i = 0; i < history.size(); ++i)
        history[i].day = i < 5 ? "2026-12-10" : i < 9 ? "2026-12-11" : "2026-12-12";
    // The newest three are draws 10..12, kept oldest first. Asking for more than exist returns all
    // 12.
    EXPECT_EQ(NewestDraws(history, 3).front().period, "010");
    EXPECT_EQ(NewestDraws(history, 3).size(), 3u);
    EXPECT_EQ(NewestDraws(history, 50).size(), 12u);
    // Both day bounds are inclusive. A single day gives draws 6..9, and the range from the second
    // day onward gives draws 6..12, which is 7 draws.
    const auto day = DrawsOfDays(history, "2026-12-11", "2026-12-11");
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day.front().period, "006");
    EXPECT_EQ(DrawsOfDays(history, "2026-12-11", "2026-12-31").size(), 7u);
    EXPECT_TRUE(DrawsOfDays(history, "2026-12-13", "2026-12-14").empty());
}

}  // namespace
}  // namespace veltra
