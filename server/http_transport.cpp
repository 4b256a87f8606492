// libcurl behind the three request forms. The program's headers replace curl's own
// of the same name and are sent in the order given; curl puts Host first and
// Content-Length last, and its "Expect: 100-continue" is switched off.
#include "server/http_transport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

namespace veltra {
namespace {

// How long one wait for the connection may last before the cancel flag is looked at.
constexpr int kCancelCheckMs = 100;

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool Add(const char* line) {
        curl_slist* grown = curl_slist_append(list, line);
        if (grown == nullptr) return false;
        list = grown;
        return true;
    }
};

// The request headers of the server channel, in the order they are sent. The last
// one is sent with POST only.
constexpr const char* kChannelHeaders[] = {
    "Accept: */*",
    "Accept-Language: zh-CN",
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
    "Content-Type: application/x-www-form-urlencoded",
    "Accept-Encoding: deflate",
    "Connection: Keep-Alive",
    "Cache-Control: no-cache",
};

// Runs the transfer on handle to its end, or until a flag of limits is set. With a
// flag the transfer runs in multi (kept with handle, so the connections it holds
// outlive the call).
CURLcode Perform(CURL* handle, CURLM* multi, const HttpTransport& transport) {
    const HttpTransport::Limits& limits = transport.GetLimits();
    if (limits.cancel == nullptr && limits.stop == nullptr) return curl_easy_perform(handle);
    // The multi interface, so the wait can be cut into short slices and the cancel flag
    // seen between them: an interrupt never waits for a timeout.
    if (multi == nullptr || curl_multi_add_handle(multi, handle) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (transport.Cancelled()) break;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            }
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

}  // namespace

// The open connections of one transport. curl keeps a connection with the handle (or
// the multi handle) that made it; the handles of finished calls wait here for the next
// call, which takes one (a new one when none waits) and uses it alone, so calls on
// several threads never share a handle.
class HttpTransport::ConnectionCache {
  public:
    struct Handle {
        CurlHandle easy;
        CurlMulti multi;  // made for calls that can be cancelled
    };

    // A handle taken for one call and given back when the call ends, however it ends.
    struct Lease {
        Lease(ConnectionCache& cache, bool withMulti)
            : cache(cache), handle(cache.Take(withMulti)) {}
        ~Lease() { cache.Give(std::move(handle)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ConnectionCache& cache;
        Handle handle;
    };

    ConnectionCache() = default;
    ~ConnectionCache() = default;  // the idle handles close the kept connections
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    // A handle for one call, options reset; easy is null when none could be made.
    Handle Take(bool withMulti) {
        Handle handle;
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                handle = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (handle.easy) {
            curl_easy_reset(handle.easy.get());  // keeps its connections
        } else {
            handle.easy = MakeCurlHandle();
        }
        if (withMulti && !handle.multi) handle.multi = MakeCurlMulti();
        return handle;
    }

    // Gives a handle back after its call; a few are kept, the others closed.
    void Give(Handle handle) {
        if (!handle.easy) return;
        std::lock_guard lock(mutex);
        if (idle.size() < kKept) idle.push_back(std::move(handle));
    }

  private:
    static constexpr size_t kKept = 4;

    std::mutex mutex;
    std::vector<Handle> idle;
};

HttpTransport::HttpTransport() : HttpTransport(Limits{}) {}

HttpTransport::HttpTransport(Limits requestLimits) : limits(requestLimits) {
    InitialiseCurl();
    connections = std::make_unique<ConnectionCache>();
}

HttpTransport::~HttpTransport() = default;

std::string HttpTransport::Post(std::string_view url, std::string_view body) const {
    return Exchange(Mode::kPost, url, body, {.ok = StatusRange::Any()}).body;
}

std::string HttpTransport::Get(std::string_view url) const {
    return Exchange(Mode::kGet, url, {}, {.ok = StatusRange::Any()}).body;
}

std::string HttpTransport::PlainGet(std::string_view url) const {
    return Exchange(Mode::kPlain, url, {}, {}).body;
}

HttpTransport::Reply HttpTransport::Read(std::string_view url, const ReadOptions& options) const {
    return Exchange(Mode::kPlain, url, {}, options);
}

HttpTransport::Reply HttpTransport::Exchange(Mode mode, std::string_view url, std::string_view body,
                                             const ReadOptions& options) const {
    Reply reply;
    const auto fail = [&reply](FetchFailure failure, const char* detail) {
        reply.outcome.failure = failure;
        reply.outcome.detail = detail;
        return std::move(reply);
    };
    if (Cancelled()) return fail(FetchFailure::kCancelled, "cancelled");
    if (url.empty()) return fail(FetchFailure::kBroken, "no address");
    const ConnectionCache::Lease lease(*connections,
                                       limits.cancel != nullptr || limits.stop != nullptr);
    if (!lease.handle.easy) return fail(FetchFailure::kBroken, "libcurl cannot start a transfer");
    CURL* handle = lease.handle.easy.get();
    const std::string address(url);
    HttpBody sink(limits.maxReplyBytes);

    HeaderList headers;
    if (mode != Mode::kPlain) {
        const size_t count =
            mode == Mode::kPost ? std::size(kChannelHeaders) : std::size(kChannelHeaders) - 1;
        for (size_t i = 0; i < count; ++i) {
            if (!headers.Add(kChannelHeaders[i])) return fail(FetchFailure::kBroken, "no memory");
        }
        if (!headers.Add("Expect:")) return fail(FetchFailure::kBroken, "no memory");
    }

    bool ok = curl_easy_setopt(handle, CURLOPT_URL, address.c_str()) == CURLE_OK;
    // Addresses come from the server's application information: only web addresses
    // are followed, never files or other schemes.
    ok = ok && curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION,
                                options.followRedirects ? 1L : 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs) == CURLE_OK;
    ok = ok && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs) == CURLE_OK;
    // The machine's own addresses never go through a proxy from the environment.
    ok = ok && curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
    // The reply body is counted as it arrives, decoded, and ended at the limit.
    ok = ok && sink.Attach(handle);
    if (mode == Mode::kPlain && options.anyEncoding) {
        ok = ok && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
    }
    if (mode != Mode::kPlain) {
        ok = ok && curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list) == CURLE_OK;
        // A reply in the encoding the headers announce is decoded. The header list
        // already names it, so curl adds no header of its own for this.
        ok = ok && curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "deflate") == CURLE_OK;
    }
    if (mode == Mode::kPost) {
        ok = ok && curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK;
    }
    if (!ok) return fail(FetchFailure::kBroken, "libcurl refused an option");

    const CURLcode code = Perform(handle, lease.handle.multi.get(), *this);
    reply.outcome = sink.Finish(handle, code, options.ok);
    if (reply.outcome.Ok()) reply.body = std::move(sink.Bytes());
    return reply;
}

}  // namespace veltra
