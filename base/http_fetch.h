// libcurl under every HTTP client of the tree: one initialisation for the process, a
// handle that cleans up after itself, a body bounded as it arrives, and one naming of
// what ended a transfer. Each client keeps its own options and limits.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

using CURL = void;  // as curl.h declares them, without including it here
using CURLM = void;

namespace veltra {

// Initialises libcurl for the process, once, whichever thread asks first. Every
// handle below is made after it.
void InitialiseCurl();

struct CurlEasyCleanup {
    void operator()(CURL* handle) const;
};
struct CurlMultiCleanup {
    void operator()(CURLM* handle) const;
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiCleanup>;
// New handles, libcurl initialised first; null when libcurl cannot make one.
CurlHandle MakeCurlHandle();
CurlMulti MakeCurlMulti();

// What ended a transfer that did not succeed.
enum class FetchFailure {
    kNone,
    kUnreachable,  // no connection: refused, no route, the name not found
    kTimeout,      // a connect or total timeout passed
    kHttpStatus,   // a whole reply came, with a status the client does not take
    kTooLarge,     // the body passed its limit (announced or counted as it came)
    kRefused,      // the body's consumer refused a piece
    kCancelled,    // the client stopped it
    kBroken,       // anything else: broken off, a protocol error, too many redirects
};

struct FetchOutcome {
    FetchFailure failure = FetchFailure::kNone;
    long status = 0;     // the last reply's HTTP status; 0 when none came
    int curlCode = 0;    // libcurl's CURLcode, for clients that tell more kinds apart
    std::string detail;  // libcurl's words about a failure, for messages
    bool Ok() const { return failure == FetchFailure::kNone; }
};

// The statuses a client takes as success; any other is FetchFailure::kHttpStatus.
struct StatusRange {
    long first = 200;
    long last = 299;
    static StatusRange Any() { return {0, 999}; }
};

// The body of one transfer as libcurl hands it over, that is after decoding, counted
// as it arrives and ended at a limit: libcurl's own limit knows only a length the
// server announces, and a compressed body grows when decoded. Kept in memory or
// handed on piece by piece. Lives at least as long as the transfer it is attached to.
class HttpBody {
  public:
    // Hands each piece to the consumer; false refuses it and ends the transfer.
    using Consumer = std::function<bool(std::string_view piece)>;
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    // Keeps at most limit bytes.
    explicit HttpBody(size_t limit);
    // Hands at most limit bytes to consume, keeping none.
    HttpBody(size_t limit, Consumer consume);
    HttpBody(const HttpBody&) = delete;
    HttpBody& operator=(const HttpBody&) = delete;

    // Makes handle write into this body, refuse an announced length over the limit and
    // keep libcurl's error text here. False when libcurl refuses an option.
    bool Attach(CURL* handle);
    // What ended the transfer on handle, whose perform returned curlCode; the status
    // must lie in ok. Detaches the error text from handle, which may be used again.
    FetchOutcome Finish(CURL* handle, int curlCode, StatusRange ok = {});

    size_t Size() const { return received; }  // bytes taken so far
    bool TooLarge() const { return tooLarge; }
    // The kept bytes (none with a consumer).
    std::string& Bytes() { return bytes; }

  private:
    static size_t Write(char* data, size_t size, size_t count, void* self);

    size_t limit;
    Consumer consume;
    std::string bytes;
    size_t received = 0;
    bool tooLarge = false;
    bool refused = false;
    std::unique_ptr<char[]> error;  // libcurl's error buffer
};

}  // namespace veltra
