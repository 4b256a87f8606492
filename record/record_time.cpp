// Times and periods of the record.
#include "record/record_time.h"

#include <chrono>
#include <cstdio>

#include "base/text_integer.h"

namespace veltra {

CivilTime LocalOfUnix(int64_t unixSeconds, UtcOffset zone) {
    using namespace std::chrono;
    const int64_t local = unixSeconds + zone.seconds;
    int64_t days = local / 86400;
    int64_t rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    CivilTime t;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<int>(static_cast<unsigned>(date.month()));
    t.day = static_cast<int>(static_cast<unsigned>(date.day()));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string LocalTimeText(int64_t unixSeconds, UtcOffset zone) {
    const CivilTime t = LocalOfUnix(unixSeconds, zone);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

int64_t StartOfLocalDay(int64_t unixSeconds, UtcOffset zone, int daysBack) {
    CivilTime t = LocalOfUnix(unixSeconds, zone);
    t.hour = t.minute = t.second = 0;
    return LocalToUnix(t, zone) - int64_t{daysBack} * 86400;
}

std::string PeriodAfter(std::string_view period, int k, int periodsPerDay) {
    const bool dated = period.size() == 11 &&
                       period.find_first_not_of("0123456789") == std::string_view::npos;
    if (!dated || periodsPerDay <= 0) {
        return std::to_string(IntegerOfText(period) + k);
    }
    using namespace std::chrono;
    const int y = static_cast<int>(IntegerOfText(period.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(IntegerOfText(period.substr(4, 2)));
    const unsigned d = static_cast<unsigned>(IntegerOfText(period.substr(6, 2)));
    int64_t serial = IntegerOfText(period.substr(8, 3)) - 1 + k;  // 0-based
    sys_days day{year{y} / month{m} / std::chrono::day{d}};
    day += std::chrono::days{serial / periodsPerDay};
    serial %= periodsPerDay;
    const year_month_day date{day};
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02u%02u%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(serial + 1));
    return text;
}

}  // namespace veltra
