// Where a local time falls on the lottery's day.
#include "base/draw_day.h"

#include <algorithm>

namespace veltra {

Period DrawDay::NewestAt(const CivilTime& local) const {
    const int64_t dayNumber = DayNumber(local);
    const int secondOfDay = local.hour * 3600 + local.minute * 60 + local.second;
    // Before the day's first draw, the newest period is the one before serial 1 of this date.
    if (secondOfDay < firstSecond) return Period(dayNumber, 1).Previous(count);
    // With kLotteryDay, 08:45:00 is second 31500: (31500 - 30600) / 600 + 1 = 2, the 08:40 draw;
    // after 22:00 the min keeps serial 82.
    return Period(dayNumber, std::min(count, (secondOfDay - firstSecond) / interval + 1));
}

CivilTime DrawDay::DrawTime(const Period& period) const {
    CivilTime time = period.Date();
    const int second = DrawSecond(period.Serial());
    time.hour = second / 3600;
    time.minute = second / 60 % 60;
    time.second = second % 60;
    return time;
}

}  // namespace veltra
