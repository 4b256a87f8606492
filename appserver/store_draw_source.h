// Draws served from a draw store: the stored periods whose draw time has come, newest
// first, and the coming period of the store's timetable. A draw another process stores
// is served within the refresh interval. Thread-safe, and no caller waits for another:
// the newest rows are a snapshot that one caller at a time refreshes while the others
// serve the one they have, and every read of the file goes through a connection that
// no other thread is using (WAL lets readers go on beside a writer).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

    // How long one read waits for a lock another connection holds before it counts
    // as failed. In WAL a writer does not stop readers; a process that holds the file
    // in exclusive locking mode, or took it out of WAL, does, and then the draws read
    // before are served instead of making the request wait.
    static constexpr int kReadWaitMilliseconds = 200;

    // store: the connection that watches for changes. zone and clock (its time bounds
    // what is served, its uptime counter times the refreshes) must outlive the source.
    // report receives a line when reads of the store start failing and one when they
    // succeed again (for standard error).
    StoreDrawSource(DrawStore store, DrawTimetable timetable, const LocalZone& zone, Clock& clock,
                    std::function<void(const std::string&)> report,
                    int refreshMilliseconds = kRefreshMilliseconds);

    // The newest stored draw whose draw time has come; only the tag when there is none.
    DrawRow Newest(int64_t now) const override;
    // The period whose draw time comes first after now on the timetable.
    DrawRow Coming(int64_t now) const override;
    std::vector<DrawRow> Recent(int64_t now, int count) const override;
    std::vector<DrawRow> OnDate(int64_t now, const CivilTime& date) const override;

  private:
    using Rows = std::vector<DrawRow>;

    // The newest rows (draw times to come included), read again when the store changed
    // since the last read; on a failed read, the rows read before.
    std::shared_ptr<const Rows> Snapshot() const;
    // Asks the store whether it changed and reads it again if so; called by one
    // caller at a time.
    void Refresh() const;
    // True when the store is to be asked again at uptime now.
    bool Due(int32_t now) const;
    // Runs a read on a connection of the calling thread's own for the time of the read.
    std::optional<Rows> Read(const std::function<std::optional<Rows>(DrawStore&)>& read) const;
    // The draw time now has in the store's zone, "yyyy-mm-dd hh:mm:ss".
    std::string TimeAt(int64_t now) const;
    void Failed(const std::string& why) const;
    void Answered() const;

    // Used only by the caller that holds `refreshing`, as is cachedVersion.
    mutable DrawStore watcher;
    mutable std::optional<int64_t> cachedVersion;
    mutable std::atomic<bool> refreshing{false};
    // The uptime of the last question to the store; kNever before the first.
    static constexpr int64_t kNever = INT64_MIN;
    mutable std::atomic<int64_t> checkedAt{kNever};

    mutable std::mutex snapshotMutex;  // held only to copy or swap the pointer
    mutable std::shared_ptr<const Rows> cached;

    mutable std::mutex idleMutex;  // held only to take or return a connection
    mutable std::vector<DrawStore> idle;

    mutable std::mutex reportMutex;
    mutable bool failing = false;

    const std::string path;
    DrawTimetable timetable;
    const LocalZone& zone;
    Clock& clock;
    std::function<void(const std::string&)> report;
    int refreshMilliseconds;
};

}  // namespace veltra
