// The lottery's day: the tag of its draws and when a day's draws fall, in the fixed
// zone the draw times are local times of. The simulator, the history file, the draw
// store, the advert text and the program all take their day from one of these.
#pragma once

#include "base/civil_time.h"

namespace veltra {

struct DrawDay {
    const char* tag = "";  // the lottery's name on every draw row
    int firstSecond = 0;   // the first draw's second of the local day
    int interval = 1;      // seconds between two draws of a day
    int count = 1;         // draws a day, numbered 001..count
    UtcOffset zone;        // the draw times are local times of this zone

    // The second of the local day of draw `serial` (1-based).
    constexpr int DrawSecond(int serial) const { return firstSecond + (serial - 1) * interval; }
    // The second of the local day of the day's last draw.
    constexpr int LastSecond() const { return DrawSecond(count); }
};

// 吉林快3: 82 draws a day, one every 10 minutes from 08:30 to 22:00 Beijing time (UTC+8,
// no daylight saving).
inline constexpr DrawDay kLotteryDay{
    .tag = "jlk3",
    .firstSecond = 8 * 3600 + 30 * 60,
    .interval = 600,
    .count = 82,
    .zone = UtcOffset{8 * 3600},
};

}  // namespace veltra
