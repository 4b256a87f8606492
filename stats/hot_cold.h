// 冷热: how often each sum and face came in a short span, beside the binomial tails
// of fair dice. A mark describes the span; it says nothing about the next draw.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "stats/dice_items.h"

namespace veltra {

// The span players read it over unless they choose another.
inline constexpr size_t kHotColdDraws = 30;
// A count is marked when fair dice reach it (or go beyond) less often than this.
inline constexpr double kHotColdTail = 0.10;

enum class HotColdMark { kWarm, kHot, kCold };

struct HotColdEntry {
    int item = 0;
    int count = 0;
    double expected = 0;       // N·p
    double chanceAtLeast = 1;  // fair dice give at least count in N draws
    double chanceAtMost = 1;   // fair dice give at most count in N draws
    HotColdMark mark = HotColdMark::kWarm;
};

// The sums (和值3 … 和值18) then the faces (号码1 … 号码6) over draws: 热 when
// chanceAtLeast < kHotColdTail, 冷 when chanceAtMost < kHotColdTail, else 温.
std::vector<HotColdEntry> HotColdOf(std::span<const DiceDraw> draws);

// "热", "冷", "温".
std::string_view HotColdWord(HotColdMark mark);
// One line saying which way round the mark is read.
std::string_view HotColdMeaning(HotColdMark mark);

}  // namespace veltra
