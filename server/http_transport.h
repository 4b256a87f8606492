// One synchronous HTTP exchange per call over libcurl, for the server channel (POST,
// GET with the program's own headers) and for plain reads. Connections are kept
// between calls, as the channel's "Connection: Keep-Alive" asks: a call to a server
// the transport spoke to lately goes over the connection already open when the server
// kept it (a handshake and its call, the countdown's polls), else over a new one.
// Nothing else carries over from one call to the next. Calls may run on several
// threads at once; each then has connections of its own. The three request forms are
// virtual so that a stand-in answering from memory can take the transport's place.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/http_fetch.h"

namespace veltra {

class HttpTransport {
  public:
    struct Limits {
        long connectTimeoutMs = 5'000;            // to establish the connection
        long totalTimeoutMs = 20'000;             // the whole exchange, reply included
        size_t maxReplyBytes = 16 * 1024 * 1024;  // a larger reply body is a failure
        // When set (by a signal handler), every exchange under way ends within about
        // 100 ms and later ones fail at once, as a failed exchange.
        const volatile std::sig_atomic_t* cancel = nullptr;
        // The same, set from another thread (a poller being stopped).
        const std::atomic<bool>* stop = nullptr;
    };

    // How a read (Read) goes beyond the transport's limits.
    struct ReadOptions {
        bool followRedirects = true;  // up to 5, to http and https only
        bool anyEncoding = false;     // asks for every encoding libcurl decodes
        StatusRange ok;               // the statuses taken as the reply
    };
    // What a read ended with; the body only when it succeeded.
    struct Reply {
        FetchOutcome outcome;
        std::string body;
    };

    HttpTransport();
    explicit HttpTransport(Limits limits);
    virtual ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // POST of body to url with the program's seven request headers, in their fixed
    // order. The reply body whatever the HTTP status; empty bytes on any failure
    // (unreachable, broken off, timed out, too large, not http or https).
    virtual std::string Post(std::string_view url, std::string_view body) const;
    // GET of url with the first six of those headers and no body; same result rules.
    virtual std::string Get(std::string_view url) const;
    // Plain read of url without headers of the program's own: the body of a 2xx
    // reply; empty on any failure and for any other status.
    virtual std::string PlainGet(std::string_view url) const;
    // The same read with what ended it named (unreachable, timeout, HTTP status, too
    // large, cancelled, broken off), under options of the reader's own.
    Reply Read(std::string_view url, const ReadOptions& options) const;

    const Limits& GetLimits() const { return limits; }
    // The cancel or the stop flag is set: every exchange fails.
    bool Cancelled() const {
        return (limits.cancel != nullptr && *limits.cancel != 0) ||
               (limits.stop != nullptr && limits.stop->load());
    }

  private:
    enum class Mode { kPost, kGet, kPlain };
    Reply Exchange(Mode mode, std::string_view url, std::string_view body,
                   const ReadOptions& options) const;

    class ConnectionCache;

    Limits limits;
    std::unique_ptr<ConnectionCache> connections;
};

}  // namespace veltra
