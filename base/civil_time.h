// The calendar record: a date and a time of day without a time zone, as the draw
// times are written, and the fixed zone they are local times of. The program's client
// and the local application server share it.
#pragma once

namespace veltra {

// A local calendar date-time: year, month 1..12, day 1..31, hour, minute, second.
struct CivilTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CivilTime&) const = default;
};

// A time zone at a fixed distance from UTC, without clock changes: the zone a lottery
// times its draws in. The machine's own zone plays no part in it.
struct UtcOffset {
    int seconds = 0;  // east of UTC: Beijing time is 8 * 3600

    bool operator==(const UtcOffset&) const = default;
};

}  // namespace veltra
