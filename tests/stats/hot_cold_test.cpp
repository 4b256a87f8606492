/*
 * Builds a 30-draw history in which sum 10 appears nine times and sum 11 never appears. It then
 * checks each HotColdOf entry against binomial tails computed here: the expected count, the chance
 * of at most and of at least the observed count, and the mark. The mark is chosen from those tails
 * with a 0.1 cutoff, and the hot side is checked first.
 */
#include "stats/hot_cold.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/stats/stats_fixture.h"

namespace veltra {
namespace {

// P(X = k) for X binomial(n, p), summed term by term.
double Binomial(int n, double p, int k) {
    double choose = 1;
    // Builds n choose k incrementally. After step i the value is C(n−k+i, i), so each division is
    // exact. For n=5, k=2 the steps are 1·4/1 = 4, then 4·5/2 = 10.
    for (int i = 1; i <= k; ++i) choose = choose * (n - k + i) / i;
    return choose * std::pow(p, k) * std::pow(1 - p, n - k);
}

TEST(HotCold, MarksFromTheBinomialTails) {
    // 30 draws: sum 10 (3,3,4) nine times, sum 11 never, the rest spread out.
    std::vector<DiceFaces> faces(9, {3, 3, 4});
    const DiceFaces others[] = {{1, 2, 4}, {2, 2, 3}, {6, 6, 6}, {1, 5, 6}, {2, 3, 3},
                                {1, 1, 1}, {4, 4, 5}, {2, 5, 6}, {1, 1, 5}, {3, 5, 6}};
    // Cycling through others adds 21 draws: others[0] three times and each of the rest twice. None
    // of them sums to 10 or 11.
    for (int i = 0; faces.size() < 30; ++i) faces.push_back(others[i % 10]);
    const std::vector<HotColdEntry> entries = HotColdOf(test::DrawsOf(faces));
    // The entries are the 16 sums in order, then the 6 faces, so index 7 is 和值10 and index 8 is
    // 和值11.
    ASSERT_EQ(entries.size(), 22u);  // 和值3..18, 号码1..6
    int hot = 0, cold = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const HotColdEntry& e = entries[i];
        EXPECT_EQ(e.item,
                  i < 16 ? SumItem(static_cast<int>(i) + 3) : FaceItem(static_cast<int>(i) - 15));
        const double p = DiceItemChance(e.item);
        double atMost = 0;
        for (int k = 0; k <= e.count; ++k) atMost += Binomial(30, p, k);
        // This is P(X ≥ count). The term for exactly count belongs to both tails, so it is added
        // back after taking the complement of P(X ≤ count).
        const double atLeast = 1 - atMost + Binomial(30, p, e.count);
        EXPECT_NEAR(e.expected, 30 * p, 1e-12);
        EXPECT_NEAR(e.chanceAtMost, atMost, 1e-9) << DiceItemName(e.item);
        EXPECT_NEAR(e.chanceAtLeast, atLeast, 1e-9) << DiceItemName(e.item);
        const HotColdMark mark = atLeast < 0.1  ? HotColdMark::kHot
                                 : atMost < 0.1 ? HotColdMark::kCold
                                                : HotColdMark::kWarm;
        EXPECT_EQ(e.mark, mark) << DiceItemName(e.item);
        hot += e.mark == HotColdMark::kHot;
        cold += e.mark == HotColdMark::kCold;
    }
    // Sum 10 nine times (3.75 expected) is hot, sum 11 never is cold (0.875^30 = 1.8%).
    EXPECT_EQ(entries[7].mark, HotColdMark::kHot);
    // 和值11 has p = 27/216 = 0.125, so zero hits in 30 draws gives an at-most tail of 0.875^30.
    EXPECT_EQ(entries[8].mark, HotColdMark::kCold);
    EXPECT_EQ(HotColdWord(HotColdMark::kHot), "热");
    EXPECT_GT(hot, 0);
    EXPECT_GT(cold, 0);
}

}  // namespace
}  // namespace veltra
