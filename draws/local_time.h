// The local date-time texts the server sends, read (their conversion to Unix seconds is
// the calendar's LocalToUnix).
#pragma once

#include <optional>
#include <string_view>

#include "base/civil_time.h"

namespace veltra {

// Reads a local date-time text: the date as year, month and day separated by "-",
// "/" or "." (or written 2024年1月5日), optionally followed by a blank or "T" and
// hour:minute[:second]. nullopt when it is no valid date-time.
std::optional<CivilTime> ParseLocalDateTime(std::string_view text);

}  // namespace veltra
