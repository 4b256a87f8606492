// Everything the statistics say about one span of draws: the items' omissions and
// the fairness check, with the span's first and last period.
#pragma once

#include <span>
#include <string>

#include "stats/fairness_check.h"
#include "stats/omission_stats.h"

namespace veltra {

struct SpanStatistics {
    int draws = 0;
    std::string first;  // period of the oldest draw ("" when there is none)
    std::string last;   // period of the newest draw
    ItemStatsTable items{};
    FairnessCheck fairness;
};

// The statistics of draws (oldest first).
SpanStatistics ComputeSpanStatistics(std::span<const DiceDraw> draws);

}  // namespace veltra
