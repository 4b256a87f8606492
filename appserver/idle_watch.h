// When the server has gone without a connection for long enough to end itself: the
// stretch is measured on the uptime counter it is given.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace veltra {

class IdleWatch {
  public:
    // uptime: milliseconds of a counter that may wrap (the platform clock's uptime).
    IdleWatch(std::chrono::milliseconds limit, std::function<int32_t()> uptime)
        : limit(limit), uptime(std::move(uptime)), since(this->uptime()) {}

    // A connection ended: the idle stretch starts again now. Any thread.
    void Active() { since.store(uptime(), std::memory_order_relaxed); }

    // True once no connection was open for the whole limit; open connections count
    // as activity.
    bool Expired(int openConnections) {
        if (openConnections > 0) {
            Active();
            return false;
        }
        const int32_t started = since.load(std::memory_order_relaxed);
        // The counter wraps: the distance is taken modulo 2^32.
        const uint32_t elapsed = static_cast<uint32_t>(uptime()) - static_cast<uint32_t>(started);
        return elapsed >= static_cast<uint64_t>(limit.count());
    }

    std::chrono::milliseconds Limit() const { return limit; }

  private:
    std::chrono::milliseconds limit;
    std::function<int32_t()> uptime;
    std::atomic<int32_t> since;
};

}  // namespace veltra
