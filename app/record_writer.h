// The record's writes on a thread of their own. The window's thread hands each write
// over and goes on at once; the writer opens record.db and writes in the order the
// writes came. While another program holds the file's lock, what was handed over
// waits and is tried again when the next write comes (the next draw), in order; a
// store that cannot be used at all is said once and nothing more is written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "record/record_store.h"

namespace veltra {

class RecordWriter {
  public:
    struct Status {
        bool opened = false;   // record.db is open: readers may open theirs
        bool refused = false;  // it cannot be used: nothing is written
        std::string problem;   // the first failure that is not another program's lock
        int waiting = 0;       // writes waiting for another program to let go of the file
        int64_t written = 0;   // writes done since the start
    };

    RecordWriter();
    // Tries what waits once more (waiting at most half a second for another program's
    // lock), then ends the thread.
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Called on the writer's thread after a round of writes changed the status.
    void SetWakeUp(std::function<void()> wake);
    // How long a write waits for another program's lock before it waits for the next
    // round instead (kRecordBusyMilliseconds by default).
    void SetBusyWait(int milliseconds);

    // These hand the work over and return at once. Every draw and forecast handed over
    // after Open is stored under drawClass, the class of the source this program's
    // draws come from, whatever class it carried.
    void Open(const std::filesystem::path& directory, DrawClass drawClass);
    void AddDraws(std::vector<StoredDraw> draws, int64_t seenAt);
    void AddLiveDraw(StoredDraw draw, int64_t seenAt, std::vector<LiveForecast> issued);

    Status CurrentStatus() const;
    // Waits until everything handed over so far has been tried once (for tests and the
    // benchmark; the window's thread never calls it).
    void WaitIdle();

  private:
    struct Job {
        std::vector<StoredDraw> draws;
        int64_t seenAt = 0;
        bool live = false;  // one live draw and the forecasts issued after it
        std::vector<LiveForecast> issued;
    };

    void Hand(std::optional<Job> job);
    void Run();
    // One round: opens the store if it is not, then writes what waits, in order, until
    // a write finds the file locked. Called and returns with lock held.
    void Round(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::optional<std::filesystem::path> directory;
    DrawClass drawClass = DrawClass::kUnknown;
    uint64_t handed = 0;  // rounds asked for
    uint64_t tried = 0;   // rounds done
    bool stopping = false;
    int busyMilliseconds = kRecordBusyMilliseconds;
    Status status;
    std::function<void()> wake;
    RecordStore store;   // used on the writer's thread only
    std::thread thread;  // last: starts once everything above is there
};

}  // namespace veltra
