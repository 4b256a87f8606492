// Local date-time texts.
#include "draws/local_time.h"

#include <chrono>

#include "base/regex.h"
#include "base/text_integer.h"

namespace veltra {

std::optional<CivilTime> ParseLocalDateTime(std::string_view text) {
    static const Regex pattern(
        "\\s*(\\d{4})\\s*(?:[-/.]|年)\\s*(\\d{1,2})\\s*(?:[-/.]|月)\\s*(\\d{1,2})\\s*日?"
        "(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*");
    const auto m = pattern.WholeMatch(text);
    if (!m) return std::nullopt;
    CivilTime t;
    t.year = static_cast<int>(IntegerOfText(m->Group(1)));
    t.month = static_cast<int>(IntegerOfText(m->Group(2)));
    t.day = static_cast<int>(IntegerOfText(m->Group(3)));
    t.hour = static_cast<int>(IntegerOfText(m->Group(4)));
    t.minute = static_cast<int>(IntegerOfText(m->Group(5)));
    t.second = static_cast<int>(IntegerOfText(m->Group(6)));
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] ||
        (t.month == 2 && t.day == 29 && !leap) || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

int64_t LocalToUnix(const CivilTime& local, UtcOffset zone, bool milliseconds) {
    using namespace std::chrono;
    const sys_days date{year{local.year} / local.month / local.day};
    const int64_t seconds = static_cast<int64_t>(date.time_since_epoch().count()) * 86400 +
                            local.hour * 3600 + local.minute * 60 + local.second - zone.seconds;
    return milliseconds ? seconds * 1000 : seconds;
}

}  // namespace veltra
