// The live feed: polls a lottery-result address for the JSON of DrawImport::ParseJson
// and stores every new valid draw (all the reply lists, so missed periods are filled
// in). Whatever the address does, the feed keeps polling; each kind of failure is
// reported once when it starts, and once more when the feed answers again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "appserver/draw_store.h"
#include "appserver/draw_timetable.h"
#include "platform/clock.h"
#include "server/http_transport.h"

namespace veltra {

class DrawFeed {
  public:
    enum class Failure { kUnreachable, kTimeout, kHttpStatus, kTooLarge, kNotJson, kRefused,
                         kBackwards, kConflict, kStore };

    struct PollResult {
        int newDraws = 0;
        std::set<Failure> failures;
    };

    // report receives each line meant for standard error. clock must outlive the feed.
    // limits: the timeouts and the reply bound of one poll (the program's transport's
    // by default).
    DrawFeed(std::string url, DrawStore store, DrawTimetable timetable, Clock& clock,
             std::function<void(const std::string&)> report,
             HttpTransport::Limits limits = HttpTransport::Limits());
    ~DrawFeed();
    DrawFeed(const DrawFeed&) = delete;
    DrawFeed& operator=(const DrawFeed&) = delete;

    // One poll: GET, read, store. Reports what started failing or stopped failing.
    PollResult PollOnce();

    // Polls at once and then every interval on a thread of its own, until Stop.
    void Start(std::chrono::milliseconds interval);
    // Ends the polling; a poll under way is broken off within about a second.
    void Stop();

    // False when the last poll got no reply from the address (unreachable, timed
    // out, an error status, too large); true before the first poll. Any thread.
    bool Answering() const { return answering.load(); }
    const std::string& Url() const { return url; }

  private:
    // The reply body of a 200 answer, or the failure and its reason.
    bool Fetch(std::string* body, Failure* failure, std::string* reason);
    void Note(PollResult& result, Failure failure, const std::string& reason);

    std::string url;
    DrawStore store;
    DrawTimetable timetable;
    Clock& clock;
    std::function<void(const std::string&)> report;
    HttpTransport::Limits limits;
    std::set<Failure> failing;  // the kinds the previous poll reported

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<bool> breakOff{false};  // read by the transfer in progress
    std::atomic<bool> answering{true};
    std::thread thread;
};

}  // namespace veltra
