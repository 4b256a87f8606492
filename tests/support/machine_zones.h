// The machine time zones the lottery-time tests run the program and the server in:
// UTC, the lottery's own, two that change their clocks on the days the tests use, and
// TZ unset, empty or unknown. Draw times must not depend on any of them.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace veltra::test {

struct MachineZone {
    const char* tz;  // the TZ value; nullptr: TZ unset
    // Two instants and the zone's UTC offset at each, to tell that its zone file is
    // installed and, for a zone with clock changes, that one falls between them.
    struct Probe {
        int64_t instant;
        long offset;
    };
    std::vector<Probe> probes;

    std::string Name() const { return tz ? (*tz ? tz : "(empty)") : "(unset)"; }
};

// America/New_York moves its clocks forward at 2026-03-08 07:00 UTC (15:00 Beijing)
// and back at 2026-11-01 06:00 UTC (14:00 Beijing); Pacific/Chatham, UTC+12:45,
// moves forward at 2026-09-26 14:00 UTC (22:00 Beijing).
inline const std::vector<MachineZone>& MachineZones() {
    static const std::vector<MachineZone> zones = {
        {"UTC", {{1772953800, 0}}},
        {"Asia/Shanghai", {{1772953800, 8 * 3600}}},
        {"America/New_York", {{1772951400, -5 * 3600}, {1772953800, -4 * 3600}}},
        {"Pacific/Chatham", {{1790430000, 45900}, {1790431200, 49500}}},
        {nullptr, {}},
        {"", {}},
        {"Nowhere/Unknown", {}},
    };
    return zones;
}

// True when the zone in force gives every probe's offset (its zone file is there).
inline bool ZoneInForce(const MachineZone& zone) {
    for (const MachineZone::Probe& probe : zone.probes) {
        const time_t instant = static_cast<time_t>(probe.instant);
        tm local{};
        if (localtime_r(&instant, &local) == nullptr || local.tm_gmtoff != probe.offset) {
            return false;
        }
    }
    return true;
}

}  // namespace veltra::test
