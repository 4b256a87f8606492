// A time zone at a fixed distance from UTC, without clock changes (China keeps UTC+8).
#pragma once

#include "appserver/local_zone.h"

namespace veltra {

// The server's zone is its draw day's (kLotteryDay.zone): every draw time it keeps,
// reads and serves is a local time of that zone, whatever zone its machine is set to.
class FixedOffsetZone final : public LocalZone {
  public:
    explicit FixedOffsetZone(int offsetSeconds) : offset(offsetSeconds) {}
    CivilTime ToLocal(int64_t unixSeconds) const override;
    int64_t ToUnix(const CivilTime& local) const override;

  private:
    int offset;
};

}  // namespace veltra
