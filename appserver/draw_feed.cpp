// Polling over the transport, reading the reply and storing its draws.
#include "appserver/draw_feed.h"

#include "appserver/draw_import.h"
#include "base/printable_text.h"

namespace veltra {

DrawFeed::DrawFeed(std::string url, DrawStore store, DrawTimetable timetable, Clock& clock,
                   std::function<void(const std::string&)> report, HttpTransport::Limits limits)
    : url(std::move(url)),
      store(std::move(store)),
      timetable(timetable),
      clock(clock),
      report(std::move(report)),
      limits(limits) {}

DrawFeed::~DrawFeed() {
    Stop();
}

// Each call copies the feed's limits and points their stop flag at breakOff, so Stop can interrupt
// the transfer under way. Only status 200 counts as a success, and redirects are not followed, so
// a redirect reply is not a success either. Transport outcomes map to the feed's own Failure
// kinds, and each reason quotes the feed's configured bound.
bool DrawFeed::Fetch(std::string* body, Failure* failure, std::string* reason) {
    // A transport of its own for each poll, so each poll has its own connection, ended
    // within about 100 ms when the feed stops.
    HttpTransport::Limits pollLimits = limits;
    pollLimits.stop = &breakOff;
    const HttpTransport transport(pollLimits);
    HttpTransport::ReadOptions options;
    options.followRedirects = false;
    options.anyEncoding = true;
    options.ok = {200, 200};
    HttpTransport::Reply reply = transport.Read(url, options);
    switch (reply.outcome.failure) {
        case FetchFailure::kNone:
            *body = std::move(reply.body);
            return true;
        case FetchFailure::kTooLarge:
            *failure = Failure::kTooLarge;
            *reason = "the reply is larger than " + std::to_string(limits.maxReplyBytes) + " bytes";
            return false;
        case FetchFailure::kTimeout:
            *failure = Failure::kTimeout;
            *reason = "no whole reply within " + std::to_string(limits.totalTimeoutMs) + " ms";
            return false;
        case FetchFailure::kHttpStatus:
            *failure = Failure::kHttpStatus;
            *reason = "HTTP status " + std::to_string(reply.outcome.status);
            return false;
        // Every transport failure without a case of its own is reported as unreachable, with the
        // transport's detail as the reason.
        default:
            *failure = Failure::kUnreachable;
            *reason = reply.outcome.detail;
            return false;
    }
}

// A kind is reported at most once per poll, on its first insertion, and only when the previous
// poll did not already have it. For example, refused records on polls 1 and 2 give one line, on
// poll 1.
void DrawFeed::Note(PollResult& result, Failure failure, const std::string& reason) {
    if (result.failures.insert(failure).second && failing.count(failure) == 0) {
        // The reason may quote the reply: no control character reaches the terminal.
        report(PrintableLine("feed " + url + ": " + reason));
    }
}

DrawFeed::PollResult DrawFeed::PollOnce() {
    PollResult result;
    std::string body;
    Failure failure{};
    std::string reason;
    const bool fetched = Fetch(&body, &failure, &reason);
    // A fetch broken off by Stop leaves Answering as it was. A reply that later fails to parse or
    // store still counts as answering.
    if (!breakOff) answering = fetched;
    if (!fetched) {
        // Leaving before failing is replaced means a failure caused by Stop is neither reported
        // nor remembered.
        if (breakOff) return result;  // stopped: nothing to report
        Note(result, failure, reason);
    } else {
        const DrawImport::Result parsed =
            DrawImport::ParseJson(body, timetable, clock.NowUnixSeconds());
        if (!parsed.ok) {
            Note(result, Failure::kNotJson, parsed.error);
        } else {
            std::vector<DrawRow> rows;
            std::string newestOffered;
            // Period texts passed Check as exactly 11 digits, so std::max on strings picks the
            // latest period.
            for (const ImportRecord& record : parsed.records) {
                if (!record.ok) {
                    Note(result, Failure::kRefused,
                         "record " + std::to_string(record.number) + " refused: " + record.reason);
                    continue;
                }
                rows.push_back(record.row);
                newestOffered = std::max(newestOffered, record.row.period);
            }
            const std::string newestStored = store.NewestPeriod();
            // The backwards offer is only reported, and its rows are still handed to the store
            // below. For example, "20240101005" offered against "20240101010" stored.
            if (!newestOffered.empty() && newestOffered < newestStored) {
                Note(result, Failure::kBackwards,
                     "the newest period offered, " + newestOffered +
                         ", is older than the newest stored, " + newestStored);
            }
            if (!rows.empty()) {
                const DrawStore::AddResult added = store.Add(rows, url, clock.NowUnixSeconds());
                if (!added.ok) {
                    Note(result, Failure::kStore, added.error);
                }
                // The outcomes and storedNumbers entries are read at the same index as rows. This
                // loop runs over whatever outcomes exist, even when Add failed.
                for (size_t i = 0; i < added.outcomes.size(); ++i) {
                    if (added.outcomes[i] == DrawStore::Outcome::kNew) ++result.newDraws;
                    if (added.outcomes[i] == DrawStore::Outcome::kConflict) {
                        Note(result, Failure::kConflict,
                             "period " + rows[i].period + " offered as " + rows[i].numbers +
                                 ", stored as " + added.storedNumbers[i] +
                                 " (the stored draw kept)");
                    }
                }
            }
        }
    }
    // The recovery line appears only on a poll without failures that follows one with failures.
    // failing then becomes this poll's set, empty or not.
    if (result.failures.empty() && !failing.empty()) report("feed " + url + ": answering again");
    failing = result.failures;
    return result;
}

void DrawFeed::Start(std::chrono::milliseconds interval) {
    // Start may run only while no joinable thread is held, since assigning to a joinable
    // std::thread terminates the program. The first poll runs at once.
    thread = std::thread([this, interval] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            // The mutex is released during the poll, so Stop can set the flags without waiting for
            // the fetch.
            lock.unlock();
            PollOnce();
            lock.lock();
            // The predicate covers spurious wakeups and a Stop that came before the wait began.
            wake.wait_for(lock, interval, [this] { return stopping; });
        }
    });
}

// stopping is set under the mutex so the waiting thread cannot miss it. A second call, such as
// from the destructor, finds the thread already joined.
void DrawFeed::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        breakOff = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

}  // namespace veltra
