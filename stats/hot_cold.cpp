// Binomial tails from Boost.Math.
#include "stats/hot_cold.h"

#include <array>
#include <boost/math/distributions/binomial.hpp>

#include "stats/stats_policy.h"

namespace veltra {

std::vector<HotColdEntry> HotColdOf(std::span<const DiceDraw> draws) {
    // Each draw adds HasItem's result to every item's count, so a count is the number of draws
    // that hold the item.
    std::array<int, kDiceItemCount> counts{};
    for (const DiceDraw& draw : draws) {
        const DiceItemSet items = ItemsOfFaces(draw.faces);
        for (int item = 0; item < kDiceItemCount; ++item)
            counts[static_cast<size_t>(item)] += HasItem(items, item);
    }
    const double n = static_cast<double>(draws.size());
    std::vector<HotColdEntry> entries;
    const auto add = [&](int item) {
        HotColdEntry e;
        e.item = item;
        e.count = counts[static_cast<size_t>(item)];
        const double p = DiceItemChance(item);
        e.expected = n * p;
        // With no draws, no distribution is built and both chances keep their default of 1. That
        // leaves every entry 温 with an expected count of 0.
        if (!draws.empty()) {
            const boost::math::binomial_distribution<double, StatsPolicy> fair(n, p);
            e.chanceAtMost = cdf(fair, e.count);
            // P(X ≥ count) is the upper tail beyond count − 1. For example, count 5 gives 1 − P(X
            // ≤ 4). Count 0 is given 1 directly, since every count is at least 0.
            e.chanceAtLeast = e.count == 0 ? 1.0 : cdf(complement(fair, e.count - 1));
        }
        // The two tails add up to 1 + P(X = count), so at most one of them can fall below
        // kHotColdTail, and the order of these checks never decides between them.
        if (e.chanceAtLeast < kHotColdTail) {
            e.mark = HotColdMark::kHot;
        } else if (e.chanceAtMost < kHotColdTail) {
            e.mark = HotColdMark::kCold;
        }
        entries.push_back(e);
    };
    // This gives 22 entries: sums 3 to 18, then faces 1 to 6, in this order whatever the item
    // indices are.
    for (int sum = 3; sum <= 18; ++sum) add(SumItem(sum));
    for (int face = 1; face <= 6; ++face) add(FaceItem(face));
    return entries;
}

std::string_view HotColdWord(HotColdMark mark) {
    switch (mark) {
        case HotColdMark::kHot:
            return "热";
        case HotColdMark::kCold:
            return "冷";
        default:
            return "温";
    }
}

std::string_view HotColdMeaning(HotColdMark mark) {
    switch (mark) {
        case HotColdMark::kHot:
            return "热：这些期里出现得多，公平骰子出现这么多次的机会不到10%";
        case HotColdMark::kCold:
            return "冷：这些期里出现得少，公平骰子出现这么少次的机会不到10%";
        default:
            return "温：出现次数在公平骰子常见的范围内";
    }
}

}  // namespace veltra
