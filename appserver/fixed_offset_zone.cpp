// The zone's offset applied to the calendar's own conversions.
#include "appserver/fixed_offset_zone.h"

namespace veltra {

CivilTime FixedOffsetZone::ToLocal(int64_t unixSeconds) const {
    return LocalOfUnix(unixSeconds, UtcOffset{offset});
}

int64_t FixedOffsetZone::ToUnix(const CivilTime& local) const {
    return LocalToUnix(local, UtcOffset{offset});
}

}  // namespace veltra
