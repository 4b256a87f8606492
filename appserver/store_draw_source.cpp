// The store's newest rows cached until its data version moves.
#include "appserver/store_draw_source.h"

#include <algorithm>
#include <mutex>

#include "base/draw_day.h"

namespace veltra {

StoreDrawSource::StoreDrawSource(DrawStore store, DrawTimetable timetable, const LocalZone& zone,
                                 Clock& clock, int refreshMilliseconds)
    : store(std::move(store)),
      cached(std::make_shared<const std::vector<DrawRow>>()),
      timetable(timetable),
      zone(zone),
      clock(clock),
      refreshMilliseconds(refreshMilliseconds) {}

bool StoreDrawSource::Due(int32_t now) const {
    const int64_t last = checkedAt.load(std::memory_order_acquire);
    // The uptime counter wraps: the distance is taken modulo 2^32.
    return last == kNever || static_cast<uint32_t>(now) - static_cast<uint32_t>(last) >=
                                 static_cast<uint32_t>(refreshMilliseconds);
}

std::shared_ptr<const std::vector<DrawRow>> StoreDrawSource::Newest() const {
    const int32_t now = clock.UptimeMilliseconds();
    if (!Due(now)) {
        // The common case, many threads at once: no question to the file, no waiting.
        std::shared_lock<std::shared_mutex> lock(mutex);
        return cached;
    }
    std::unique_lock<std::shared_mutex> lock(mutex);
    if (Due(now)) {
        // data_version reads no page of the file and moves on every commit of another
        // connection, so a draw stored by any process is served at the next refresh.
        const std::optional<int64_t> version = store.DataVersion();
        if (!version || version != cachedVersion) {
            cached = std::make_shared<const std::vector<DrawRow>>(store.Recent(kCachedRows));
            cachedVersion = version;
        }
        checkedAt.store(now, std::memory_order_release);
    }
    return cached;
}

DrawRow StoreDrawSource::Newest(int64_t) const {
    const std::shared_ptr<const std::vector<DrawRow>> rows = Newest();
    if (rows->empty()) return DrawRow{kLotteryDay.tag, "", "", "", ""};
    return rows->front();
}

DrawRow StoreDrawSource::Coming(int64_t now) const {
    return timetable.Coming(now, zone);
}

std::vector<DrawRow> StoreDrawSource::Recent(int64_t, int count) const {
    const std::shared_ptr<const std::vector<DrawRow>> rows = Newest();
    const size_t n = std::min(rows->size(), static_cast<size_t>(std::max(0, count)));
    if (count <= kCachedRows || rows->size() < static_cast<size_t>(kCachedRows)) {
        return std::vector<DrawRow>(rows->begin(), rows->begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::unique_lock<std::shared_mutex> lock(mutex);
    return store.Recent(count);
}

std::vector<DrawRow> StoreDrawSource::OnDate(int64_t, const CivilTime& date) const {
    std::unique_lock<std::shared_mutex> lock(mutex);
    return store.OnDate(date);
}

}  // namespace veltra
