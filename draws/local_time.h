// Conversions between Unix seconds and the local date-time texts the server sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/civil_time.h"

namespace veltra {

// Reads a local date-time text: the date as year, month and day separated by "-",
// "/" or "." (or written 2024年1月5日), optionally followed by a blank or "T" and
// hour:minute[:second]. nullopt when it is no valid date-time.
std::optional<CivilTime> ParseLocalDateTime(std::string_view text);

// The instant of a local date-time of the given zone, in Unix seconds (or
// milliseconds). The same on every machine, whatever its own zone or TZ says.
int64_t LocalToUnix(const CivilTime& local, UtcOffset zone, bool milliseconds = false);

}  // namespace veltra
