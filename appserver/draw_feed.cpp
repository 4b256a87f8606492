// Polling over libcurl, reading the reply and storing its draws.
#include "appserver/draw_feed.h"

#include <curl/curl.h>

#include <mutex>

#include "appserver/draw_import.h"
#include "base/printable_text.h"

namespace veltra {
namespace {

struct Sink {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

// Ends a transfer when the feed stops (libcurl calls it about once a second at least).
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

}  // namespace

DrawFeed::DrawFeed(std::string url, DrawStore store, DrawTimetable timetable, Clock& clock,
                   std::function<void(const std::string&)> report, HttpTransport::Limits limits)
    : url(std::move(url)),
      store(std::move(store)),
      timetable(timetable),
      clock(clock),
      report(std::move(report)),
      limits(limits) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DrawFeed::~DrawFeed() {
    Stop();
}

bool DrawFeed::Fetch(std::string* body, Failure* failure, std::string* reason) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        *failure = Failure::kUnreachable;
        *reason = "libcurl cannot start a transfer";
        return false;
    }
    Sink sink{body, limits.maxReplyBytes};
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &breakOff);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (sink.tooLarge) {
        *failure = Failure::kTooLarge;
        *reason = "the reply is larger than " + std::to_string(limits.maxReplyBytes) + " bytes";
        return false;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        *failure = Failure::kTimeout;
        *reason = "no whole reply within " + std::to_string(limits.totalTimeoutMs) + " ms";
        return false;
    }
    if (code != CURLE_OK) {
        *failure = Failure::kUnreachable;
        *reason = message[0] ? message : curl_easy_strerror(code);
        return false;
    }
    if (status != 200) {
        *failure = Failure::kHttpStatus;
        *reason = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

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
    if (!Fetch(&body, &failure, &reason)) {
        if (breakOff) return result;  // stopped: nothing to report
        Note(result, failure, reason);
    } else {
        const DrawImport::Result parsed = DrawImport::ParseJson(body, timetable);
        if (!parsed.ok) {
            Note(result, Failure::kNotJson, parsed.error);
        } else {
            std::vector<DrawRow> rows;
            std::string newestOffered;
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
    if (result.failures.empty() && !failing.empty()) report("feed " + url + ": answering again");
    failing = result.failures;
    return result;
}

void DrawFeed::Start(std::chrono::milliseconds interval) {
    thread = std::thread([this, interval] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            lock.unlock();
            PollOnce();
            lock.lock();
            wake.wait_for(lock, interval, [this] { return stopping; });
        }
    });
}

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
