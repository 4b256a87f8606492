// The record's writer thread.
#include "app/record_writer.h"

#include <algorithm>
#include <utility>

namespace veltra {
namespace {

// Cap on the busy wait of the round run while the writer is stopping.
constexpr int kLastTryMilliseconds = 500;

}  // namespace

RecordWriter::RecordWriter() : thread([this] { Run(); }) {}

// stopping is set under the lock so Run's wait sees it; Run then does one last round before
// returning to join.
RecordWriter::~RecordWriter() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void RecordWriter::SetWakeUp(std::function<void()> call) {
    const std::lock_guard<std::mutex> lock(mutex);
    wake = std::move(call);
}

void RecordWriter::SetBusyWait(int milliseconds) {
    const std::lock_guard<std::mutex> lock(mutex);
    busyMilliseconds = milliseconds;
}

void RecordWriter::Open(const std::filesystem::path& path, DrawClass source) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        directory = path;
        drawClass = source;
    }
    // An empty hand only asks for a round, in which the store is opened.
    Hand(std::nullopt);
}

void RecordWriter::AddDraws(std::vector<StoredDraw> draws, int64_t seenAt) {
    Hand(Job{std::move(draws), seenAt, false, {}});
}

void RecordWriter::AddLiveDraw(StoredDraw draw, int64_t seenAt, std::vector<LiveForecast> issued) {
    Hand(Job{{std::move(draw)}, seenAt, true, std::move(issued)});
}

void RecordWriter::Hand(std::optional<Job> job) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Once refused, nothing is queued and no round is asked for.
        if (status.refused) return;
        if (job) {
            // The class is stamped at hand-over, so a later Open only changes work handed after
            // it.
            for (StoredDraw& draw : job->draws) draw.drawClass = drawClass;
            for (LiveForecast& f : job->issued) f.drawClass = drawClass;
            jobs.push_back(std::move(*job));
        }
        // handed counts requests, not jobs: several hands before a round are served by that one
        // round.
        ++handed;
    }
    changed.notify_all();
}

RecordWriter::Status RecordWriter::CurrentStatus() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return status;
}

void RecordWriter::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex);
    // The snapshot means hands made after this call are not waited for.
    const uint64_t target = handed;
    changed.wait(lock, [&] { return tried >= target; });
}

void RecordWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || tried != handed; });
        const uint64_t target = handed;
        // At the end, what still waits is tried once more.
        Round(lock);
        // tried takes the snapshot, not handed: a hand made while Round had the lock released
        // leaves them unequal, so another round follows.
        tried = target;
        changed.notify_all();
        if (stopping) return;
    }
}

void RecordWriter::Round(std::unique_lock<std::mutex>& lock) {
    if (stopping && jobs.empty()) return;
    const Status before = status;
    // At the end the program is closing: what waits gets a short last try, not the
    // whole wait.
    store.SetBusyWait(stopping ? std::min(busyMilliseconds, kLastTryMilliseconds)
                               : busyMilliseconds);
    if (!store.IsOpen() && directory && !status.refused) {
        const std::filesystem::path path = *directory;
        // The lock is released around store calls so handers never wait on the disk; only this
        // thread touches store.
        lock.unlock();
        std::string error;
        const bool opened = store.Open(path, &error);
        const bool busy = !opened && store.OpenBusy();
        lock.lock();
        status.opened = opened;
        // A busy open leaves refused false and the jobs queued, so the next round tries again; any
        // other failure refuses for good and drops the queue.
        if (!opened && !busy) {
            status.refused = true;
            status.problem = error;
            jobs.clear();
        }
    }
    while (store.IsOpen() && !jobs.empty()) {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        const bool done = job.live ? store.AddLiveDraw(job.draws.front(), job.seenAt, job.issued)
                                   : store.AddDraws(job.draws, job.seenAt);
        const bool busy = !done && store.LastFailureBusy();
        lock.lock();
        if (busy) {
            // Another program writes: this and what came after wait for the next round.
            jobs.push_front(std::move(job));
            break;
        }
        if (done) {
            ++status.written;
        } else if (status.problem.empty()) {
            status.problem = store.LastError();
        }
    }
    status.waiting = static_cast<int>(jobs.size());
    const bool news = status.opened != before.opened || status.refused != before.refused ||
                      status.problem != before.problem || status.waiting != before.waiting ||
                      status.written != before.written;
    if (news && wake) {
        // wake is copied and called without the lock, so the callback may call CurrentStatus or
        // hand work without deadlocking.
        const std::function<void()> call = wake;
        lock.unlock();
        call();
        lock.lock();
    }
}

}  // namespace veltra
