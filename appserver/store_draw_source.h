// Draws served from a draw store: the stored periods, newest first, and the coming
// period of the store's timetable. A draw another process stores is served within
// the refresh interval. Thread-safe.
#pragma once

#include <atomic>
#include <memory>
#include <shared_mutex>

#include "appserver/draw_source.h"
#include "appserver/draw_store.h"
#include "appserver/draw_timetable.h"
#include "appserver/local_zone.h"
#include "platform/clock.h"

namespace veltra {

class StoreDrawSource final : public DrawSource {
  public:
    // The newest rows kept in memory: as many as one draw list holds.
    static constexpr int kCachedRows = 1000;

    // How often the store is asked whether it changed, by default: a new draw is
    // served within this time, and a busy server asks the file 10 times a second at
    // most, not once per request.
    static constexpr int kRefreshMilliseconds = 100;

    // zone and clock (its uptime counter times the refreshes) must outlive the source.
    StoreDrawSource(DrawStore store, DrawTimetable timetable, const LocalZone& zone, Clock& clock,
                    int refreshMilliseconds = kRefreshMilliseconds);

    // The newest stored draw whatever the time (the store holds drawn periods only);
    // only the tag when the store is empty.
    DrawRow Newest(int64_t now) const override;
    // The period whose draw time comes first after now on the timetable.
    DrawRow Coming(int64_t now) const override;
    std::vector<DrawRow> Recent(int64_t now, int count) const override;
    std::vector<DrawRow> OnDate(int64_t now, const CivilTime& date) const override;

  private:
    // The newest rows, read again when the store changed since the last read.
    std::shared_ptr<const std::vector<DrawRow>> Newest() const;
    // True when the store is to be asked again at uptime now.
    bool Due(int32_t now) const;

    // Readers of the cached rows share the lock; asking the store takes it alone.
    mutable std::shared_mutex mutex;
    mutable DrawStore store;
    mutable std::optional<int64_t> cachedVersion;
    // The uptime of the last question to the store; kNever before the first.
    static constexpr int64_t kNever = INT64_MIN;
    mutable std::atomic<int64_t> checkedAt{kNever};
    mutable std::shared_ptr<const std::vector<DrawRow>> cached;
    DrawTimetable timetable;
    const LocalZone& zone;
    Clock& clock;
    int refreshMilliseconds;
};

}  // namespace veltra
