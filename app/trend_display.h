// The trend window's contents built from a history of draws through the statistics:
// for every span the grid rows, the statistics rows under them, 冷热 and the fairness
// check, with every text the window and the terminal show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draws/local_time.h"
#include "window/record_view.h"
#include "window/trend_view.h"
#include "record/record_store.h"
#include "stats/dice_items.h"

namespace veltra {

// The lottery days that bound the day spans, as "YYYYMMDD" (a period's first eight
// characters): today, and the first of the seven days that end today.
struct TrendDays {
    std::string today;
    std::string weekStart;
};

// The days at an instant in the lottery's zone.
TrendDays TrendDaysAt(int64_t unixSeconds, UtcOffset zone);

// The view of history (oldest first, days not decreasing), opening on 近30期.
TrendView BuildTrendView(std::span<const DiceDraw> history, const TrendDays& days);

// Stored draws (newest first, as the record store reads them) as the statistics read
// them, oldest first; a draw whose numbers are not three faces is left out.
std::vector<DiceDraw> DiceDrawsOf(const std::vector<StoredDraw>& newestFirst);

// The sum line of the record window from the same draws (oldest first).
std::vector<TrendPoint> SumTrendOf(std::span<const DiceDraw> draws);

}  // namespace veltra
