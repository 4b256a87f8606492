// Times and periods of the record.
#include "record/record_time.h"

#include "base/period.h"
#include "base/text_integer.h"

namespace veltra {

std::string LocalTimeText(int64_t unixSeconds, UtcOffset zone) {
    return FormatDateTime(LocalOfUnix(unixSeconds, zone));
}

int64_t StartOfLocalDay(int64_t unixSeconds, UtcOffset zone, int daysBack) {
    CivilTime t = LocalOfUnix(unixSeconds, zone);
    // Zeroing the time of day turns the local date-time into that day's midnight; whole days of
    // 86400 seconds are then taken back from it.
    t.hour = t.minute = t.second = 0;
    return LocalToUnix(t, zone) - int64_t{daysBack} * 86400;
}

std::string PeriodAfter(std::string_view period, int k, int periodsPerDay) {
    const std::optional<Period> parsed = Period::Parse(period);
    // A text that Period cannot parse, or a day size that is not positive, counts on as a plain
    // integer: "1005" with k 3 gives "1008".
    if (!parsed || periodsPerDay <= 0) return std::to_string(IntegerOfText(period) + k);
    return parsed->After(k, periodsPerDay).Text();
}

}  // namespace veltra
