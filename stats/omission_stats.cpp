// One pass over the draws for the counts and runs; the chance of the longest miss
// run from a recursion over the trial at which such a run first completes.
#include "stats/omission_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltra {

double ChanceOfMissRunAtLeast(double p, int n, int longest) {
    if (longest <= 0) return 1.0;
    if (longest > n) return 0.0;
    const double q = 1.0 - p;
    const double allMiss = std::pow(q, longest);  // longest misses in a row
    // reached(k): the chance that the first k draws already hold such a run. It first
    // completes at draw k > longest when draws k − longest + 1 … k miss, draw
    // k − longest hits and the first k − longest − 1 draws hold no such run. Only
    // non-negative terms are added, so a small chance keeps its relative precision.
    // A ring of longest + 1 values holds reached(k − longest − 1 … k − 1).
    const size_t ringSize = static_cast<size_t>(longest) + 1;
    std::vector<double> ring(ringSize, 0.0);
    double reached = allMiss;  // reached(longest)
    ring[static_cast<size_t>(longest)] = reached;
    const double completes = p * allMiss;
    for (int k = longest + 1; k <= n; ++k) {
        double& slot = ring[static_cast<size_t>(k) % ringSize];  // reached(k − longest − 1)
        reached += completes * (1.0 - slot);
        slot = reached;
    }
    return std::min(1.0, reached);
}

ItemStatsTable ComputeItemStats(std::span<const DiceDraw> draws) {
    struct Runs {
        int count = 0, gap = 0, maxGap = 0, run = 0, maxRun = 0;
    };
    std::array<Runs, kDiceItemCount> runs{};
    for (const DiceDraw& draw : draws) {
        const DiceItemSet items = ItemsOfFaces(draw.faces);
        for (int item = 0; item < kDiceItemCount; ++item) {
            Runs& r = runs[static_cast<size_t>(item)];
            if (HasItem(items, item)) {
                ++r.count;
                r.gap = 0;
                r.maxRun = std::max(r.maxRun, ++r.run);
            } else {
                r.run = 0;
                r.maxGap = std::max(r.maxGap, ++r.gap);
            }
        }
    }
    const int n = static_cast<int>(draws.size());
    ItemStatsTable table{};
    for (int item = 0; item < kDiceItemCount; ++item) {
        const Runs& r = runs[static_cast<size_t>(item)];
        ItemStats& s = table[static_cast<size_t>(item)];
        const double p = DiceItemChance(item);
        s.item = item;
        s.p = p;
        s.count = r.count;
        s.current = r.gap;
        s.max = r.maxGap;
        s.mean = static_cast<double>(n - r.count) / (r.count + 1);
        s.maxRun = r.maxRun;
        s.expectedCount = n * p;
        s.expectedGap = (1.0 - p) / p;
        s.chanceCurrent = std::pow(1.0 - p, r.gap);
        s.chanceMax = ChanceOfMissRunAtLeast(p, n, r.maxGap);
    }
    return table;
}

}  // namespace veltra
