// Gathers the item table and the fairness check of one span.
#include "stats/span_statistics.h"

namespace veltra {

SpanStatistics ComputeSpanStatistics(std::span<const DiceDraw> draws) {
    SpanStatistics stats;
    stats.draws = static_cast<int>(draws.size());
    if (!draws.empty()) {
        stats.first = draws.front().period;
        stats.last = draws.back().period;
    }
    stats.items = ComputeItemStats(draws);
    stats.fairness = CheckFairness(draws);
    return stats;
}

}  // namespace veltra
