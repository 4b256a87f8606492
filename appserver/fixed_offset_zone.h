// A time zone at a fixed distance from UTC, without clock changes (China keeps UTC+8).
#pragma once

#include "appserver/local_zone.h"

namespace veltra {

// Seconds east of UTC of the lottery's own clock: 吉林快3 draws in Beijing time. Every
// draw time the server keeps, reads and serves is a local time of this zone, whatever
// zone its machine is set to.
inline constexpr int kLotteryUtcOffset = 8 * 3600;

class FixedOffsetZone final : public LocalZone {
  public:
    explicit FixedOffsetZone(int offsetSeconds) : offset(offsetSeconds) {}
    CivilTime ToLocal(int64_t unixSeconds) const override;
    int64_t ToUnix(const CivilTime& local) const override;

  private:
    int offset;
};

}  // namespace veltra
