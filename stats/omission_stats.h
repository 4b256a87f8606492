// Counts and omissions (遗漏) of every item over a span of draws, each beside what
// fair dice give for the same span.
#pragma once

#include <array>
#include <span>

#include "stats/dice_items.h"

namespace veltra {

struct ItemStats {
    int item = 0;
    double p = 0;              // the item's chance in one draw of fair dice
    int count = 0;             // 出现次数: draws with the item
    int current = 0;           // 当前遗漏: draws after the newest one with it (all, if none)
    int max = 0;               // 最大遗漏: longest run of draws without it, the runs
                               // before the first and after the last included
    double mean = 0;           // 平均遗漏: (N − count) / (count + 1)
    int maxRun = 0;            // 最大连出: longest run of draws with it
    double expectedCount = 0;  // 理论次数: N·p
    double expectedGap = 0;    // 理论遗漏: (1 − p) / p
    double chanceCurrent = 0;  // (1 − p)^current: fair dice leave it out that long
    double chanceMax = 0;      // fair dice leave it out at least max draws in a row
                               // somewhere in N draws
};

using ItemStatsTable = std::array<ItemStats, kDiceItemCount>;

// Every item over draws (oldest first). An empty span gives zeros, with the chances 1.
ItemStatsTable ComputeItemStats(std::span<const DiceDraw> draws);

// The exact chance that n independent draws, each with the item at chance p, hold a
// run of at least longest draws in a row without it. 1 when longest <= 0, 0 when
// longest > n. Exact up to rounding, in O(n) steps.
double ChanceOfMissRunAtLeast(double p, int n, int longest);

}  // namespace veltra
