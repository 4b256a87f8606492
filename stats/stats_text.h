// The statistics as plain text for a terminal: the item table with a line of meaning
// for every column, the fairness check, and the notice that nothing here predicts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "stats/span_statistics.h"

namespace veltra {

// Said under every table of these numbers.
inline constexpr std::string_view kStatsNotice =
    "这些数字只描述已开的奖与公平骰子的比较，不预示任何一期的结果。";

// A header line, one row per item in items (indices in table order), lines "\n"-ended.
std::string ItemTableText(const ItemStatsTable& table, std::span<const int> items);
// One line per column of the item table saying what it means.
std::string ItemTableLegend();
// One line per test (its statistic and p-value, or 期数不足) and the verdict line.
std::string FairnessText(const FairnessCheck& check);
// The verdict with the count of tests: "与公平骰子相符（4项检验，Holm法，1%水平）".
std::string FairnessVerdictText(const FairnessCheck& check);

// Everything for a span: its size and periods, every item, the legend, the fairness
// check and the notice.
std::string SpanStatisticsText(const SpanStatistics& stats);

}  // namespace veltra
