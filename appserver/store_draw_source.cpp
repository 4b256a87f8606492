// The store's newest rows cached until its data version moves, served up to the clock.
#include "appserver/store_draw_source.h"

#include <algorithm>
#include <iterator>

#include "base/draw_day.h"

namespace veltra {

StoreDrawSource::StoreDrawSource(DrawStore store, DrawTimetable timetable, const LocalZone& zone,
                                 Clock& clock, std::function<void(const std::string&)> report,
                                 int refreshMilliseconds)
    : watcher(std::move(store)),
      cached(std::make_shared<const Rows>()),
      path(watcher.Path()),
      timetable(timetable),
      zone(zone),
      clock(clock),
      report(std::move(report)),
      refreshMilliseconds(refreshMilliseconds) {
    watcher.SetWait(kReadWaitMilliseconds);
}

bool StoreDrawSource::Due(int32_t now) const {
    const int64_t last = checkedAt.load(std::memory_order_acquire);
    // The uptime counter wraps: the distance is taken modulo 2^32.
    return last == kNever || static_cast<uint32_t>(now) - static_cast<uint32_t>(last) >=
                                 static_cast<uint32_t>(refreshMilliseconds);
}

void StoreDrawSource::Failed(const std::string& why) const {
    std::lock_guard<std::mutex> lock(reportMutex);
    if (failing) return;
    failing = true;
    if (report) {
        report("draw store " + path + ": cannot be read (" + why +
               "); the draws read before are served");
    }
}

void StoreDrawSource::Answered() const {
    std::lock_guard<std::mutex> lock(reportMutex);
    if (!failing) return;
    failing = false;
    if (report) report("draw store " + path + ": read again");
}

void StoreDrawSource::Refresh() const {
    // data_version reads no page of the file and moves on every commit of another
    // connection, so a draw stored by any process is served at the next refresh. It
    // counts per connection: only the watcher asks it.
    const std::optional<int64_t> version = watcher.DataVersion();
    if (!version) {
        Failed(watcher.ReadError());
        return;
    }
    if (version != cachedVersion) {
        std::optional<Rows> rows = watcher.Recent(kCachedRows);
        if (!rows) {
            // The version is not taken: the next refresh reads again.
            Failed(watcher.ReadError());
            return;
        }
        auto fresh = std::make_shared<const Rows>(std::move(*rows));
        std::lock_guard<std::mutex> lock(snapshotMutex);
        cached = std::move(fresh);
        cachedVersion = version;
    }
    Answered();
}

std::shared_ptr<const StoreDrawSource::Rows> StoreDrawSource::Snapshot() const {
    const int32_t now = clock.UptimeMilliseconds();
    if (Due(now) && !refreshing.exchange(true, std::memory_order_acquire)) {
        // This caller asks the store; any other caller meanwhile serves the snapshot it
        // finds, without waiting.
        if (Due(now)) {
            Refresh();
            checkedAt.store(now, std::memory_order_release);
        }
        refreshing.store(false, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(snapshotMutex);
    return cached;
}

std::optional<StoreDrawSource::Rows> StoreDrawSource::Read(
    const std::function<std::optional<Rows>(DrawStore&)>& read) const {
    std::optional<DrawStore> connection;
    {
        std::lock_guard<std::mutex> lock(idleMutex);
        if (!idle.empty()) {
            connection.emplace(std::move(idle.back()));
            idle.pop_back();
        }
    }
    if (!connection) {
        std::string error;
        connection = DrawStore::Open(path, &error, kReadWaitMilliseconds);
        if (!connection) {
            Failed(error);
            return std::nullopt;
        }
    }
    std::optional<Rows> rows = read(*connection);
    if (rows) {
        Answered();
    } else {
        Failed(connection->ReadError());
    }
    std::lock_guard<std::mutex> lock(idleMutex);
    idle.push_back(std::move(*connection));
    return rows;
}

std::string StoreDrawSource::TimeAt(int64_t now) const {
    return FormatDateTime(zone.ToLocal(now));
}

DrawRow StoreDrawSource::Newest(int64_t now) const {
    const std::vector<DrawRow> rows = Recent(now, 1);
    if (rows.empty()) return DrawRow{kLotteryDay.tag, "", "", "", ""};
    return rows.front();
}

DrawRow StoreDrawSource::Coming(int64_t now) const {
    return timetable.Coming(now, zone);
}

std::vector<DrawRow> StoreDrawSource::Recent(int64_t now, int count) const {
    const std::shared_ptr<const Rows> rows = Snapshot();
    const std::string notAfter = TimeAt(now);
    const size_t wanted = static_cast<size_t>(std::max(0, count));
    Rows served;
    for (const DrawRow& row : *rows) {
        if (served.size() == wanted) break;
        if (row.drawTime <= notAfter) served.push_back(row);
    }
    // The snapshot holds every stored row when it is not full.
    if (served.size() == wanted || rows->size() < static_cast<size_t>(kCachedRows)) return served;
    std::optional<Rows> read =
        Read([&](DrawStore& store) { return store.Recent(count, notAfter); });
    return read ? std::move(*read) : served;
}

std::vector<DrawRow> StoreDrawSource::OnDate(int64_t now, const CivilTime& date) const {
    const std::shared_ptr<const Rows> rows = Snapshot();
    const std::string notAfter = TimeAt(now);
    const std::string first = CompactDate(date) + "000";
    const std::string last = CompactDate(date) + "999";
    // The snapshot is in period order, newest first: the date's rows are one run.
    const auto begin = std::partition_point(rows->begin(), rows->end(),
                                            [&](const DrawRow& row) { return row.period > last; });
    const auto end = std::partition_point(begin, rows->end(),
                                          [&](const DrawRow& row) { return row.period >= first; });
    Rows served;
    std::copy_if(begin, end, std::back_inserter(served),
                 [&](const DrawRow& row) { return row.drawTime <= notAfter; });
    // The snapshot holds the whole date when it holds every stored row or a row of an
    // earlier date.
    if (rows->size() < static_cast<size_t>(kCachedRows) || rows->back().period < first) {
        return served;
    }
    std::optional<Rows> read = Read([&](DrawStore& store) { return store.OnDate(date, notAfter); });
    return read ? std::move(*read) : served;
}

}  // namespace veltra
