// The lottery's day: the tag of its draws and when a day's draws fall, in the fixed
// zone the draw times are local times of. The simulator, the history file, the draw
// store, the advert text and the program all take their day from one of these.
#pragma once

#include "base/civil_time.h"
#include "base/period.h"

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

    // True when the day has the period's serial (1..count).
    bool Holds(const Period& period) const {
        return period.Serial() >= 1 && period.Serial() <= count;
    }
    // The newest period drawn by the local time `local` of the zone (its draw time at
    // or before it): before the day's first draw, the last of the day before.
    Period NewestAt(const CivilTime& local) const;
    // The period drawn first after the local time `local`: after the day's last draw,
    // the next day's first.
    Period ComingAt(const CivilTime& local) const { return NewestAt(local).Next(count); }
    // The local draw time of a period of this day.
    CivilTime DrawTime(const Period& period) const;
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
