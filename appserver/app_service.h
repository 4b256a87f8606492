// The application server's protocol without the sockets: a request read by the HTTP
// layer (method, address, body) in, one HTTP reply out. The routes live here: the
// handshake, the encrypted function calls, the plain pages and the files.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appserver/draw_source.h"
#include "appserver/draw_timetable.h"
#include "appserver/fault_plan.h"
#include "appserver/handshake_keys.h"
#include "platform/clock.h"

namespace veltra {

class ClockControl;

// Where the served draws come from, as "init" states it to the program.
struct DrawOrigin {
    // "simulator" (the simulated lottery day), "demo" (the fast demo day), "history"
    // (a draw-history file) or "store" (real draws from a draw store).
    std::string kind;
    std::string file;           // history: the file's name
    std::string feed;           // store: the feed that fills it; empty: none
    bool feedAnswering = true;  // store with a feed: its last poll got a reply
    int64_t newestAge = -1;     // store: seconds since the newest stored draw; -1: none
};

struct AppServiceConfig {
    int applicationId = 2111;
    // The newest program version offered by "init".
    std::string version = "1.41";
    // The bytes served at the update address.
    std::string updateBytes;
    // Their Ed25519 signature (64 bytes), served at the update address + ".sig";
    // empty: no signature is served.
    std::string updateSignature;
    // What "getInit" answers: tag, periods a day, first and last draw, interval.
    std::string scheduleText = DrawTimetable().ScheduleText();
    // The advert page's line about the draw schedule in force.
    std::string scheduleNote = DrawTimetable().Description(false);
    // The address "init" hands out ("http://host:port"); empty: where the request came
    // in. Set behind a load balancer, so every later call goes through it too.
    std::string publicUrl;
    // When set, GET /clock reads and POST /clock (a JSON body) moves the frozen clock.
    ClockControl* clockControl = nullptr;
    // Asked at every "init" for the member "source" of its reply; unset: the reply
    // has no such member (as the servers the program was first made for).
    std::function<DrawOrigin()> origin;
    // Seeds the texts of "getforecast".
    int64_t forecastSeed = 1;
    // The most rows one draw list holds; larger requests get this many.
    int maxDrawRows = 1000;
    // What one call may carry: members of its request document, parameters, bytes of
    // one parameter. A call beyond them is refused before any work is done for it.
    int maxMembers = 16;
    int maxParams = 64;
    size_t maxParamBytes = 1024;
};

// One HTTP request as the HTTP layer read it; the views last while Answer runs.
struct HttpRequest {
    // kOther: a method the server knows but does not serve; kUnknown: no HTTP method.
    enum class Method { kGet, kHead, kPost, kOther, kUnknown };
    Method method = Method::kGet;
    std::string_view target;  // as sent: the path, escaped, and a query
    std::string_view contentType;
    std::string_view body;
    // "http://host:port" where the request came in; the addresses handed out by "init"
    // point there.
    std::string_view baseUrl;
    // It came in on the fallback port, whose initialisation address differs.
    bool fallbackPort = false;
};

// One HTTP answer. delayMs: how long the HTTP layer waits before sending it.
struct HttpReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    // A file served to many requests at once (the update), shared instead of copied;
    // when set it is the body, and the HTTP layer serves single byte ranges of it.
    std::shared_ptr<const std::string> file;
    int delayMs = 0;

    // The body's bytes, whichever holds them.
    std::string_view Bytes() const {
        return file ? std::string_view(*file) : std::string_view(body);
    }
};

class AppService {
  public:
    // Addresses on both ports. The initialisation is at kMainInitPath on the main port
    // and at kFallbackInitPath on the fallback port.
    static constexpr const char* kMainInitPath = "/appinit.php";
    static constexpr const char* kFallbackInitPath = "/";
    static constexpr const char* kDrawPath = "/draw.php";
    static constexpr const char* kNewPhasePath = "/newphase.php";
    static constexpr const char* kAdvertPath = "/advert.html";
    static constexpr const char* kUpdatePath = "/update.bin";
    static constexpr const char* kUpdateSignaturePath = "/update.bin.sig";
    static constexpr const char* kStatsPath = "/stats";
    // Only with a clock control (a frozen clock, for tests).
    static constexpr const char* kClockPath = "/clock";

    // The address a POST came to: the initialisation's or the data server's.
    enum class Endpoint { kInit, kDraw };

    // Every reference must outlive the service.
    AppService(Clock& clock, const DrawSource& draws, const HandshakeKeys& keys, FaultPlan& faults,
               AppServiceConfig config);

    // Answers one request: the address (its path with escapes undone) and the method
    // choose the answer; an address the server does not have gets 404, a request
    // without an HTTP method 400. A HEAD request is answered as a GET (the HTTP layer
    // leaves out the body).
    HttpReply Answer(const HttpRequest& request);

    // A POST body to an endpoint: "DATA=GETRAND?..." is a handshake, "DATA=<hex>" a
    // call. baseUrl ("http://host:port") is where the request came in; the addresses
    // handed out by "init" point there. Never throws: a bad request gets a refusal,
    // a JSON object with a non-zero errcode, a message and an empty data member.
    HttpReply Post(Endpoint endpoint, std::string_view body, std::string_view baseUrl);

    // The newest period number as plain text.
    HttpReply NewestPeriod();
    // A small page in Chinese describing the draw schedule in force (it names no draw:
    // the program shows it without loading it again, so a draw on it would go stale).
    HttpReply AdvertPage();
    // The update's bytes (a shared file reply).
    HttpReply UpdateDownload();
    // The update's signature; 404 when the server has none.
    HttpReply UpdateSignature();
    // How many requests of each kind came in, as a JSON object.
    HttpReply Stats() const;
    // The refusal the HTTP layer sends for a request it turned away itself
    // (404 unknown address, 413 body or 431 header block too large, 501 a transfer
    // coding it cannot undo, other 5xx an internal fault, other: a malformed or late
    // request).
    static HttpReply HttpRefusal(int status);

  private:
    struct Call;
    struct Outcome;

    HttpReply Handshake();
    HttpReply Dispatch(Endpoint endpoint, const Call& call, std::string_view baseUrl);
    Outcome Init(std::string_view baseUrl);
    // fault: a misshapen-reply fault to build into the payload, if any.
    Outcome NewestDraw(std::optional<FaultKind> fault);
    Outcome SelectDraw(const Call& call, std::optional<FaultKind> fault);
    Outcome SelectDrawDate(const Call& call, std::optional<FaultKind> fault);
    Outcome GetInit();
    Outcome GetForecast(const Call& call);
    HttpReply Page(std::string_view target, HttpReply reply);
    void Count(std::string_view target);

    Clock& clock;
    const DrawSource& draws;
    const HandshakeKeys& keys;
    FaultPlan& faults;
    AppServiceConfig config;
    std::shared_ptr<const std::string> updateFile;

    static constexpr std::array<const char*, 11> kCounted = {
        "handshake",   "init",     "newestdraw", "select_draw", "select_draw_date", "getInit",
        "getforecast", "newphase", "advert",     "update",      "refused"};
    std::array<std::atomic<int64_t>, kCounted.size()> counts{};
};

}  // namespace veltra
