// A simulated lottery on a draw day (by default 吉林快3's: 82 periods a day drawn every
// 10 minutes from 08:30 to 22:00 local time), three dice each, every result a pure
// function of seed and period.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "appserver/draw_source.h"
#include "appserver/local_zone.h"
#include "base/draw_day.h"

namespace veltra {

class DrawSimulator final : public DrawSource {
  public:
    // The schedule of `day` in `zone`; results depend only on `seed`.
    DrawSimulator(const LocalZone& zone, int64_t seed, const DrawDay& day = kLotteryDay);
    // A fast demo day: the same numbering (day.count periods a day), one period every
    // intervalSeconds (>= 1). The first draw after startSeconds is period 001 of the
    // local date of startSeconds; earlier periods (the days before) are history.
    DrawSimulator(const LocalZone& zone, int64_t seed, int intervalSeconds, int64_t startSeconds,
                  const DrawDay& day = kLotteryDay);

    DrawRow Newest(int64_t now) const override;
    DrawRow Coming(int64_t now) const override;
    std::vector<DrawRow> Recent(int64_t now, int count) const override;
    std::vector<DrawRow> OnDate(int64_t now, const CivilTime& date) const override;

    // The draw of a period number: three dice "a,b,c" and a non-zero seed, both a
    // pure function of the simulator's seed and the period text.
    void DrawOf(const std::string& period, std::string* numbers, std::string* drawSeed) const;

  private:
    // Periods are numbered by one running index: day number × draws a day + serial − 1,
    // the day counted from 1970-01-01.
    int64_t NewestIndex(int64_t now) const;
    DrawRow RowOf(int64_t index, bool withDraw) const;

    const LocalZone& zone;
    int64_t seed;
    DrawDay day;
    int interval = 0;           // 0: the real schedule
    int64_t demoFirstDraw = 0;  // demo: the instant of index demoFirstIndex
    int64_t demoFirstIndex = 0;

    // The newest draw as last worked out: every read and call asks for it, and it
    // changes once a period.
    mutable std::mutex newestLock;
    mutable int64_t newestIndex = INT64_MIN;
    mutable DrawRow newestRow;
};

}  // namespace veltra
