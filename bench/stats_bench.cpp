// The statistics of a year of draws (30,000): the item table with its fair-dice
// chances, the fairness check, the trend grid's rows and 冷热 of the newest 30.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/lcg_random.h"
#include "stats/draw_span.h"
#include "stats/hot_cold.h"
#include "stats/span_statistics.h"
#include "stats/trend_grid.h"

namespace veltra {
namespace {

std::vector<DiceDraw> Year() {
    LcgRandom dice;
    dice.Seed(7);
    std::vector<DiceDraw> draws(30000);
    for (size_t i = 0; i < draws.size(); ++i) {
        draws[i].period = std::to_string(20260101000 + i / 82 * 1000 + i % 82 + 1);
        draws[i].faces = {dice.Range(1, 6), dice.Range(1, 6), dice.Range(1, 6)};
    }
    return draws;
}

// What the scripts print: every item beside fair dice and the fairness check.
void BM_YearStatistics(benchmark::State& state) {
    const std::vector<DiceDraw> draws = Year();
    for (auto _ : state) benchmark::DoNotOptimize(ComputeSpanStatistics(draws));
}
BENCHMARK(BM_YearStatistics)->Unit(benchmark::kMillisecond);

// Everything a trend window shows over the year: the above, the grid and 冷热.
void BM_YearTrendWindowFigures(benchmark::State& state) {
    const std::vector<DiceDraw> draws = Year();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeSpanStatistics(draws));
        const TrendGrid grid(draws);
        benchmark::DoNotOptimize(grid.Omission(grid.Rows() - 1, 0));
        benchmark::DoNotOptimize(HotColdOf(NewestDraws(draws, kHotColdDraws)));
    }
}
BENCHMARK(BM_YearTrendWindowFigures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltra

BENCHMARK_MAIN();
