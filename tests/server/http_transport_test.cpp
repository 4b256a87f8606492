/*
 * Drives HttpTransport against local listeners that record the raw requests they get, and checks
 * both what goes on the wire and what comes back. Post and Get send a fixed header set in a fixed
 * order, while PlainGet sends none of those. All three turn any failure into empty text, whereas
 * Read returns a Reply that names the failure kind, status and detail. The Limits given at
 * construction cap reply size and total time. They can also carry a cancel flag that, once set,
 * ends the current exchange and every later one.
 */
#include "server/http_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "base/text_split.h"
#include "tests/server/raw_http_listener.h"
#include "tests/support/hostile_http_server.h"

namespace veltra {
namespace {

using test::RawHttpListener;

// Header names of a raw request in the order they were sent.
std::vector<std::string> HeaderNames(const std::string& request) {
    std::vector<std::string> names;
    // Everything before the blank line; its first line is the request line, so the loop below
    // starts at index 1.
    const std::string head = request.substr(0, request.find("\r\n\r\n"));
    const std::vector<std::string> lines = SplitText(head, "\r\n");
    for (size_t i = 1; i < lines.size(); ++i)
        names.push_back(lines[i].substr(0, lines[i].find(':')));
    return names;
}

std::string Body(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

std::string Header(const std::string& request, const std::string& name) {
    // The leading CRLF and the trailing ": " make only a whole header name match, so Accept is not
    // found inside Accept-Language or Accept-Encoding.
    const size_t at = request.find("\r\n" + name + ": ");
    // A marker distinct from any header value, so a missing header is not mistaken for an empty
    // one.
    if (at == std::string::npos) return "<none>";
    // Skips the CRLF before the name and the colon and space after it, 4 bytes in all.
    const size_t start = at + name.size() + 4;
    return request.substr(start, request.find("\r\n", start) - start);
}

TEST(HttpTransport, PostAndGetSendTheirHeadersInOrder) {
    RawHttpListener listener(RawHttpListener::Response(200, "ok"));
    const HttpTransport transport;
    // Above 1 MiB curl would otherwise ask "Expect: 100-continue" and stall.
    const std::string body = "DATA=" + std::string(2 * 1024 * 1024, 'A');
    // The 2 MiB body also checks that a large post arrives whole; it is compared byte for byte
    // below.
    EXPECT_EQ(transport.Post(listener.Url("/appinit.php"), body), "ok");
    EXPECT_EQ(transport.Get(listener.Url("/phase?x=1")), "ok");

    const std::vector<std::string> requests = listener.Requests();
    // Exactly two requests arrive: neither call retried or sent anything extra.
    ASSERT_EQ(requests.size(), 2u);
    const std::string& post = requests[0];
    EXPECT_EQ(post.substr(0, post.find("\r\n")), "POST /appinit.php HTTP/1.1");
    EXPECT_EQ(HeaderNames(post),
              (std::vector<std::string>{"Host", "Accept", "Accept-Language", "User-Agent",
                                        "Content-Type", "Accept-Encoding", "Connection",
                                        "Cache-Control", "Content-Length"}));
    EXPECT_EQ(Header(post, "Accept"), "*/*");
    EXPECT_EQ(Header(post, "Accept-Language"), "zh-CN");
    EXPECT_EQ(Header(post, "User-Agent"),
              "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    EXPECT_EQ(Header(post, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Header(post, "Accept-Encoding"), "deflate");
    EXPECT_EQ(Header(post, "Connection"), "Keep-Alive");
    EXPECT_EQ(Header(post, "Cache-Control"), "no-cache");
    EXPECT_EQ(Body(post), body);

    const std::string& get = requests[1];
    EXPECT_EQ(get.substr(0, get.find("\r\n")), "GET /phase?x=1 HTTP/1.1");
    // A GET carries the same set as a POST minus Cache-Control and Content-Length.
    EXPECT_EQ(HeaderNames(get),
              (std::vector<std::string>{"Host", "Accept", "Accept-Language", "User-Agent",
                                        "Content-Type", "Accept-Encoding", "Connection"}));
    EXPECT_EQ(Body(get), "");
}

TEST(HttpTransport, PlainGetSendsNoHeadersOfOurOwnAndWantsSuccess) {
    RawHttpListener ok(RawHttpListener::Response(200, "20240105042"));
    RawHttpListener missing(RawHttpListener::Response(404, "not found"));
    const HttpTransport transport;
    EXPECT_EQ(transport.PlainGet(ok.Url("/newphase")), "20240105042");
    // Unlike Post and Get, which keep the body of an error status, PlainGet gives empty text for a
    // non-success status.
    EXPECT_EQ(transport.PlainGet(missing.Url("/newphase")), "");
    const std::string request = ok.Requests().at(0);
    EXPECT_EQ(Header(request, "Accept-Language"), "<none>");
    EXPECT_EQ(Header(request, "User-Agent"), "<none>");
    EXPECT_EQ(Header(request, "Content-Type"), "<none>");
}

TEST(HttpTransport, ResultRules) {
    // A 1 KiB cap and a 300 ms limit keep the oversized and broken-off cases short.
    HttpTransport::Limits limits;
    limits.maxReplyBytes = 1024;
    limits.totalTimeoutMs = 300;
    const HttpTransport transport(limits);
    // zlib stream of "hello"
    const std::string deflated("\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00\x06\x2c\x02\x15", 13);
    struct Case {
        const char* name;
        std::string response;
        std::string expected;
    };
    // The cap is inclusive: 1024 bytes pass and 1025 give empty text, as does a body without a
    // length once it passes 1024 before the close. A body shorter than its Content-Length counts
    // as a failure, not as a short reply.
    const Case cases[] = {
        {"error status keeps its body", RawHttpListener::Response(500, "oops"), "oops"},
        {"empty body", RawHttpListener::Response(200, ""), ""},
        {"body at the cap", RawHttpListener::Response(200, std::string(1024, 'x')),
         std::string(1024, 'x')},
        {"body over the cap", RawHttpListener::Response(200, std::string(1025, 'x')), ""},
        {"over the cap without a length",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4096, 'x'), ""},
        {"broken off before the announced length",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial", ""},
        {"deflate is decoded",
         RawHttpListener::Response(200, deflated, "Content-Encoding: deflate\r\n"), "hello"},
        {"not HTTP", "garbage\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own listener serving its canned response, used for both calls.
        RawHttpListener listener(c.response);
        EXPECT_EQ(transport.Post(listener.Url(), "DATA=1"), c.expected) << c.name;
        EXPECT_EQ(transport.Get(listener.Url()), c.expected) << c.name;
    }
}

// Calls to one server go over the connection it keeps open; a server that closes each
// connection after its reply without saying so is answered on every call all the same.
TEST(HttpTransport, KeepsTheConnectionWhileTheServerDoes) {
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    struct Case {
        const char* name;
        bool keepAlive;
        bool cancellable;  // the program's terminal view: calls an interrupt can end
        int connections;
    };
    const Case cases[] = {{"kept", true, false, 1},
                          {"kept, cancellable calls", true, true, 1},
                          {"closed without saying so", false, false, 3},
                          {"closed without saying so, cancellable calls", false, true, 3}};
    // A flag that stays 0. Setting Limits::cancel puts the calls on the cancellable path without
    // ever cancelling them, so connection reuse is checked on both paths.
    const volatile std::sig_atomic_t notCancelled = 0;
    for (const Case& c : cases) {
        HttpTransport::Limits limits;
        if (c.cancellable) limits.cancel = &notCancelled;
        const HttpTransport transport(limits);
        // With keepAlive false the listener closes after each reply, so the transport has to open
        // a new connection for each of the 3 calls.
        RawHttpListener listener(reply, /*hold=*/false, c.keepAlive);
        EXPECT_EQ(transport.Post(listener.Url("/"), "DATA=GETRAND"), "ok") << c.name;
        EXPECT_EQ(transport.Post(listener.Url("/draw.php"), "DATA=1"), "ok") << c.name;
        EXPECT_EQ(transport.Get(listener.Url("/newphase.php")), "ok") << c.name;
        EXPECT_EQ(listener.Requests().size(), 3u) << c.name;
        EXPECT_EQ(listener.Connections(), c.connections) << c.name;
    }
}

TEST(HttpTransport, FailuresGiveEmptyBytes) {
    HttpTransport::Limits limits;
    limits.totalTimeoutMs = 200;
    const HttpTransport transport(limits);
    // hold keeps the connection open without answering, so only the 200 ms limit ends the
    // exchange.
    RawHttpListener silent("", /*hold=*/true);
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/";
    // A silent server, a refused port, non-HTTP schemes, text that is no URL and an empty URL must
    // each give empty text from both Post and PlainGet.
    for (const std::string& url :
         {silent.Url(), refused, std::string("file:///etc/hostname"),
          std::string("ftp://127.0.0.1/x"), std::string("not a url"), std::string()}) {
        EXPECT_EQ(transport.Post(url, "DATA=1"), "") << url;
        EXPECT_EQ(transport.PlainGet(url), "") << url;
    }
}

// Ctrl+C sets the cancel flag: an exchange waiting on a server that never answers
// ends at once instead of at its 20 s timeout, and no further exchange is started.
TEST(HttpTransport, CancelEndsTheExchangeUnderWayAndRefusesTheNext) {
    volatile std::sig_atomic_t cancel = 0;
    HttpTransport::Limits limits;
    limits.cancel = &cancel;
    const HttpTransport transport(limits);
    RawHttpListener silent("", /*hold=*/true);
    // The listener sets the flag once the request has arrived, so cancellation hits an exchange
    // already under way.
    silent.OnRequest([&cancel] { cancel = 1; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.Post(silent.Url(), "DATA=1"), "");
    // The 5 s bound is far below the transport's own timeout, so passing it shows the flag cut the
    // wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(transport.Cancelled());

    RawHttpListener answering(RawHttpListener::Response(200, "ok"));
    // The flag stays set, so later calls return empty text without connecting, which the empty
    // request log below confirms.
    EXPECT_EQ(transport.Post(answering.Url(), "DATA=1"), "");
    EXPECT_EQ(transport.PlainGet(answering.Url()), "");
    EXPECT_TRUE(answering.Requests().empty());
}

// A body is counted as it arrives, decoded: an endless one and a small compressed one
// that decodes past the limit both end as too large, in every request form.
TEST(HttpTransport, EndsABodyAtItsLimitAfterDecoding) {
    test::HostileHttpServer server;
    HttpTransport::Limits limits;
    // A 1 MiB cap, which the hostile server's endless body and its compressed bodies each exceed
    // once counted.
    limits.maxReplyBytes = 1024 * 1024;
    const HttpTransport transport(limits);
    // With anyEncoding set, Read takes gzip and deflate bodies alike, so every path is checked
    // against the limit.
    HttpTransport::ReadOptions anyEncoding;
    anyEncoding.anyEncoding = true;
    for (const char* path : {"/endless", "/gzip", "/deflate"}) {
        SCOPED_TRACE(path);
        const HttpTransport::Reply reply = transport.Read(server.Url(path), anyEncoding);
        EXPECT_EQ(reply.outcome.failure, FetchFailure::kTooLarge);
        // No partial body survives a limit failure.
        EXPECT_TRUE(reply.body.empty());
    }
    // The channel's requests ask for deflate.
    EXPECT_EQ(transport.Get(server.Url("/deflate")), "");
    EXPECT_EQ(transport.Get(server.Url("/endless")), "");
    // PlainGet is bounded on an endless body as well.
    EXPECT_EQ(transport.PlainGet(server.Url("/endless")), "");
}

// Read names what ended the exchange.
TEST(HttpTransport, ReadNamesEachKindOfFailure) {
    RawHttpListener notFound(RawHttpListener::Response(404, "gone"));
    RawHttpListener hanging("", /*hold=*/true);
    RawHttpListener fine(RawHttpListener::Response(200, "body"));
    HttpTransport::Limits limits;
    limits.totalTimeoutMs = 300;
    const HttpTransport transport(limits);
    struct Case {
        std::string url;
        FetchFailure failure;
        long status;
    };
    for (const Case& c : {Case{fine.Url(), FetchFailure::kNone, 200},
                          Case{notFound.Url(), FetchFailure::kHttpStatus, 404},
                          Case{hanging.Url(), FetchFailure::kTimeout, 0},
                          Case{"http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/",
                               FetchFailure::kUnreachable, 0}}) {
        SCOPED_TRACE(c.url);
        // Default ReadOptions. Status stays 0 where no HTTP status arrived, as on timeout and
        // refusal.
        const HttpTransport::Reply reply = transport.Read(c.url, {});
        // detail is streamed only to explain a mismatch.
        EXPECT_EQ(reply.outcome.failure, c.failure) << reply.outcome.detail;
        EXPECT_EQ(reply.outcome.status, c.status);
        // A body comes back only on success: Read drops the 404's body, unlike Post and Get with
        // an error status.
        EXPECT_EQ(reply.body, c.failure == FetchFailure::kNone ? "body" : "");
    }
}

}  // namespace
}  // namespace veltra
