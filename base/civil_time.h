// The calendar record: a date and a time of day without a time zone, as the draw
// times are written. The program's client and the local application server share it.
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

}  // namespace veltra
