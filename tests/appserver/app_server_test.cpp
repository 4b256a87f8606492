#include "appserver/app_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "appserver/draw_simulator.h"
#include "appserver/fixed_offset_zone.h"
#include "server/envelope_codec.h"
#include "tests/appserver/wire_client.h"
#include "tests/support/manual_clock.h"

namespace veltra {
namespace {

using Json = nlohmann::json;

// A server on two free loopback ports; adjust changes its options before it starts.
struct ServerFixture {
    using Adjust = std::function<void(ListenOptions&, AppServiceConfig&)>;
    explicit ServerFixture(const std::string& faultSpec = "", const Adjust& adjust = {}) {
        std::string error;
        if (!faultSpec.empty() && !faults.Add(faultSpec, &error)) ADD_FAILURE() << error;
        ListenOptions options;
        options.mainPort = 0;
        options.fallbackPort = 0;
        options.threads = 2;
        options.maxBodyBytes = 64 * 1024;
        AppServiceConfig config;
        if (adjust) adjust(options, config);
        service = std::make_unique<AppService>(clock, simulator, keys, faults, config);
        server = std::make_unique<AppServer>(*service, options);
        started = server->Start(&error);
        EXPECT_TRUE(started) << error;
    }

    test::ManualClock clock;
    FixedOffsetZone zone{8 * 3600};
    DrawSimulator simulator{zone, 7};
    HandshakeKeys keys{"secret"};
    FaultPlan faults;
    std::unique_ptr<AppService> service;
    std::unique_ptr<AppServer> server;
    bool started = false;
};

// One HTTP reply read off a raw connection.
struct RawReply {
    int status = 0;
    std::string head;  // status line and header fields
    std::string body;
};

// A plain loopback connection, for what an HTTP client library would not send: several
// requests on one connection, partial or oversized requests. Every wait on it ends after
// a generous 20 s, so a server that never answers fails the test instead of hanging it.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const timeval patience{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected; }
    int Fd() const { return fd; }

    // False when the server has closed the connection (or the send failed otherwise).
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next reply (its body by Content-Length); nullopt when none comes.
    std::optional<RawReply> Read(bool head = false) {
        size_t end = 0;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill()) return std::nullopt;
        }
        RawReply reply;
        reply.head = buffer.substr(0, end + 2);
        buffer.erase(0, end + 4);
        reply.status = std::atoi(reply.head.c_str() + 9);
        const size_t length = reply.head.find("Content-Length: ");
        const size_t size =
            length == std::string::npos || head ? 0 : std::stoul(reply.head.substr(length + 16));
        while (buffer.size() < size) {
            if (!Fill()) return std::nullopt;
        }
        reply.body = buffer.substr(0, size);
        buffer.erase(0, size);
        return reply;
    }

    // Reads until the server closes the connection; false when it stays open 20 s.
    bool ClosedByServer() {
        while (Fill()) {
        }
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }

  private:
    bool Fill() {
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n == 0) errno = 0;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int fd = -1;
    bool connected = false;
    std::string buffer;
};

std::string GetRequest(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

std::string Post(httplib::Client& client, const std::string& path, const std::string& body) {
    const httplib::Result result =
        client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    return result ? result->body : "<no reply>";
}

// Handshake and init through a port at an initialisation path; the payload.
Json InitThrough(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    const std::string key = test::KeyOfHandshakeReply(Post(client, path, test::HandshakeBody()));
    const Json reply =
        Json::parse(Post(client, path, test::CallBody(key, "init", {})), nullptr, false);
    if (!reply.is_object() || reply["errcode"] != "0") return reply;
    return Json::parse(OpenData(reply["data"].get<std::string>(), 4821), nullptr, false);
}

TEST(AppServer, BothPortsInitialiseAndPointAtThemselves) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    EXPECT_EQ(f.server->MainUrl(),
              "http://127.0.0.1:" + std::to_string(f.server->MainPort()) + "/appinit.php");
    EXPECT_EQ(f.server->FallbackUrl(),
              "http://127.0.0.1:" + std::to_string(f.server->FallbackPort()) + "/");
    for (const auto& [port, path] : {std::pair{f.server->MainPort(), "/appinit.php"},
                                     std::pair{f.server->FallbackPort(), "/"}}) {
        const Json info = InitThrough(port, path);
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(info["drawurl"], base + "/draw.php") << info.dump();

        httplib::Client client("127.0.0.1", port);
        const std::string key =
            test::KeyOfHandshakeReply(Post(client, "/draw.php", test::HandshakeBody()));
        const std::string body =
            Post(client, "/draw.php", test::CallBody(key, "select_draw", {"", "50"}));
        EXPECT_EQ(test::CutDrawList(body).size() > 0, true) << body;
        const httplib::Result period = client.Get("/newphase.php");
        ASSERT_TRUE(period);
        EXPECT_EQ(period->body, f.simulator.Newest(f.clock.now).period);
        EXPECT_EQ(period->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        const httplib::Result update = client.Get("/update.bin");
        ASSERT_TRUE(update);
        EXPECT_EQ(update->status, 200);
    }
    // Each port offers the initialisation at its own path only.
    httplib::Client main("127.0.0.1", f.server->MainPort());
    const httplib::Result wrongPath = main.Post("/", test::HandshakeBody(), "text/plain");
    ASSERT_TRUE(wrongPath);
    EXPECT_EQ(wrongPath->status, 404);
    EXPECT_EQ(Json::parse(wrongPath->body)["errcode"], "11");
}

TEST(AppServer, TurnsAwayHugeAndMalformedRequestsWithARefusal) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    httplib::Client client("127.0.0.1", f.server->MainPort());
    const httplib::Result huge =
        client.Post("/appinit.php", "DATA=" + std::string(200 * 1024, 'A'), "text/plain");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(Json::parse(huge->body)["errcode"], "9");
    const std::string garbage = Post(client, "/appinit.php", std::string("\x00\xFF{[", 4));
    EXPECT_EQ(Json::parse(garbage)["errcode"], "1");
    // A body within the limit but larger than one read is read whole and answered.
    const std::string large = Post(client, "/draw.php", "DATA=" + std::string(60 * 1024, 'A'));
    EXPECT_EQ(Json::parse(large)["errcode"], "3");
    // The server still answers afterwards.
    EXPECT_EQ(InitThrough(f.server->MainPort(), "/appinit.php")["version"], "1.41");
}

// Only a request whose last transfer coding is chunked has a body the server can find
// the end of. Any other coding is refused and the connection closed, so the bytes
// after the header block never run as a request of their own (a proxy in front that
// reads the body differently would otherwise be desynchronised).
TEST(AppServer, RefusesABodyWhoseEndItCannotFind) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    const std::string smuggled = GetRequest("/stats");
    const std::string chunked = "5\r\nDATA=\r\n0\r\n\r\n";
    struct Case {
        std::string fields;
        std::string body;
        int status;  // 200: read as one request and answered, the connection kept
    };
    const Case cases[] = {
        {"Transfer-Encoding: identity\r\n", smuggled, 400},
        {"Transfer-Encoding: gzip\r\n", smuggled, 400},
        {"Transfer-Encoding: xchunked\r\n", smuggled, 400},
        {"Transfer-Encoding: chunked, identity\r\n", smuggled, 400},
        {"Transfer-Encoding: chunked, chunked\r\n", smuggled, 400},
        {"Transfer-Encoding: chunked;x=1\r\n", smuggled, 400},
        {"Transfer-Encoding: identity\r\nContent-Length: " + std::to_string(smuggled.size()) +
             "\r\n",
         smuggled, 400},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", smuggled, 400},
        {"Transfer-Encoding: gzip, chunked\r\n", chunked, 501},
        {"Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n", chunked, 501},
        {"Transfer-Encoding: Chunked\r\n", chunked, 200},
        {"Transfer-Encoding: ,chunked,\r\n", chunked, 200},
    };
    for (const Case& c : cases) {
        RawConnection connection(f.server->MainPort());
        ASSERT_TRUE(
            connection.Send("POST /draw.php HTTP/1.1\r\nHost: x\r\n" + c.fields + "\r\n" + c.body));
        const std::optional<RawReply> reply = connection.Read();
        ASSERT_TRUE(reply) << c.fields;
        EXPECT_EQ(reply->status, c.status) << c.fields;
        if (c.status == 200) {
            EXPECT_NE(reply->head.find("Connection: keep-alive"), std::string::npos) << c.fields;
            continue;
        }
        EXPECT_NE(reply->head.find("Connection: close"), std::string::npos) << c.fields;
        EXPECT_FALSE(connection.Read()) << c.fields << "a second reply came";
        EXPECT_TRUE(connection.ClosedByServer()) << c.fields;
    }
}

TEST(AppServer, StopAnswersSlowRepliesAtOnce) {
    ServerFixture f("slow:newphase=600000");
    ASSERT_TRUE(f.started);
    std::string body = "<none>";
    std::thread reader([&] {
        httplib::Client client("127.0.0.1", f.server->MainPort());
        const httplib::Result result = client.Get("/newphase.php");
        body = result ? result->body : "<no reply>";
    });
    // Wait until the request has reached the service (no sleeping on time; the
    // deadline only keeps a broken server from hanging the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Json::parse(f.service->Stats().body)["newphase"] != 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(Json::parse(f.service->Stats().body)["newphase"], 1);
    f.server->Stop();
    reader.join();
    EXPECT_EQ(body, f.simulator.Newest(f.clock.now).period);
}

TEST(AppServer, ReportsAPortInUse) {
    ServerFixture first;
    ASSERT_TRUE(first.started);
    test::ManualClock clock;
    FaultPlan faults;
    AppService service(clock, first.simulator, first.keys, faults, AppServiceConfig{});
    ListenOptions options;
    options.mainPort = 0;
    options.fallbackPort = first.server->FallbackPort();
    AppServer second(service, options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(error.find("port " + std::to_string(options.fallbackPort) + " (fallback)"),
              std::string::npos)
        << error;
}

TEST(AppServer, ServesSeveralRequestsOnOneKeptAliveConnection) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    const std::string period = f.simulator.Newest(f.clock.now).period;
    RawConnection connection(f.server->MainPort());
    ASSERT_TRUE(connection.Connected());
    // One after the other, then two sent at once (pipelined), then HTTP/1.0 asking to
    // keep the connection, as ab -k does.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(connection.Send(GetRequest("/newphase.php")));
        const std::optional<RawReply> reply = connection.Read();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, period);
    }
    ASSERT_TRUE(connection.Send(GetRequest("/newphase.php") + GetRequest("/stats")));
    EXPECT_EQ(connection.Read()->body, period);
    EXPECT_EQ(Json::parse(connection.Read()->body)["newphase"], 3);
    ASSERT_TRUE(connection.Send("GET /newphase.php HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
    const std::optional<RawReply> old = connection.Read();
    ASSERT_TRUE(old);
    EXPECT_NE(old->head.find("Connection: keep-alive"), std::string::npos) << old->head;
    ASSERT_TRUE(connection.Send(GetRequest("/newphase.php", "Connection: close\r\n")));
    EXPECT_EQ(connection.Read()->body, period);
    EXPECT_TRUE(connection.ClosedByServer());
}

TEST(AppServer, IdleConnectionsDoNotStopAFreshClient) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    const std::string period = f.simulator.Newest(f.clock.now).period;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawConnection>(f.server->MainPort()));
        ASSERT_TRUE(idle.back()->Send(GetRequest("/newphase.php")));
        ASSERT_TRUE(idle.back()->Read()) << i;
    }
    // Two hundred kept-alive connections wait; more than the threads serving them.
    EXPECT_EQ(f.server->OpenConnections(), 200);
    for (int port : {f.server->MainPort(), f.server->FallbackPort()}) {
        httplib::Client fresh("127.0.0.1", port);
        const httplib::Result reply = fresh.Get("/newphase.php");
        ASSERT_TRUE(reply) << port;
        EXPECT_EQ(reply->body, period);
    }
    // And the idle ones are still served.
    ASSERT_TRUE(idle.front()->Send(GetRequest("/newphase.php")));
    EXPECT_EQ(idle.front()->Read()->body, period);
    ASSERT_TRUE(idle.back()->Send(GetRequest("/newphase.php")));
    EXPECT_EQ(idle.back()->Read()->body, period);
}

TEST(AppServer, ClosesAConnectionIdlePastTheKeepAliveTimeout) {
    ServerFixture f("", [](ListenOptions& options, AppServiceConfig&) {
        options.keepAliveTimeout = std::chrono::milliseconds(50);
    });
    ASSERT_TRUE(f.started);
    RawConnection connection(f.server->MainPort());
    ASSERT_TRUE(connection.Send(GetRequest("/newphase.php")));
    ASSERT_TRUE(connection.Read());
    EXPECT_TRUE(connection.ClosedByServer());
}

// A connection that never sends a byte waits in the kernel (deferred accept) and is then
// given the request deadline like any other: it is closed, never kept for good.
TEST(AppServer, ClosesAConnectionThatNeverSends) {
    ServerFixture f("", [](ListenOptions& options, AppServiceConfig&) {
        options.requestDeadline = std::chrono::milliseconds(300);
    });
    ASSERT_TRUE(f.started);
    RawConnection silent(f.server->MainPort());
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.ClosedByServer());
}

// A request that has not arrived whole by the deadline is answered 408 and its
// connection closed, however steadily its bytes trickle in (the probe sent one header
// line every 2 s); meanwhile other clients are served.
TEST(AppServer, GivesARequestADeadlineForAllOfIt) {
    ServerFixture f("", [](ListenOptions& options, AppServiceConfig&) {
        options.requestDeadline = std::chrono::milliseconds(300);
    });
    ASSERT_TRUE(f.started);
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(f.server->MainPort()));
        ASSERT_TRUE(stalled.back()->Send("GET /newphase.php HTTP/1.1\r\nHost: x\r\n"));
    }
    httplib::Client fresh("127.0.0.1", f.server->MainPort());
    const httplib::Result answered = fresh.Get("/newphase.php");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);

    // One more header byte every 20 ms, each well within any per-read timeout, until
    // the server ends it; a generous bound on the bytes keeps a broken server from
    // holding the test.
    RawConnection trickle(f.server->MainPort());
    ASSERT_TRUE(trickle.Send("GET /newphase.php HTTP/1.1\r\nX-Slow: "));
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        pollfd waiting{trickle.Fd(), POLLIN, 0};
        ended = poll(&waiting, 1, 20) == 1 || !trickle.Send("a");
    }
    ASSERT_TRUE(ended);
    const std::optional<RawReply> late = trickle.Read();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 408);
    EXPECT_TRUE(trickle.ClosedByServer());
    for (auto& connection : stalled) {
        const std::optional<RawReply> reply = connection->Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 408);
        EXPECT_TRUE(connection->ClosedByServer());
    }
}

// A 408 ends the connection as the other refusals do: the server stops writing and
// drops what still arrives for a while. Closing at once would answer a client still
// sending with a reset, which destroys the reply wherever it has not yet been read or
// sent; so bytes sent after the 408 are taken, not reset.
TEST(AppServer, LingersAfterA408) {
    ServerFixture f("", [](ListenOptions& options, AppServiceConfig&) {
        options.requestDeadline = std::chrono::milliseconds(100);
    });
    ASSERT_TRUE(f.started);
    RawConnection connection(f.server->MainPort());
    ASSERT_TRUE(connection.Send("GET /newphase.php HTTP/1.1\r\nX-Slow: "));
    const std::optional<RawReply> late = connection.Read();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 408);
    EXPECT_EQ(late->body, AppService::HttpRefusal(408).body);
    EXPECT_NE(late->head.find("Connection: close"), std::string::npos);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(connection.Send("a")) << "reset after " << i;
    EXPECT_TRUE(connection.ClosedByServer());
}

TEST(AppServer, BoundsTheHeaderBlock) {
    ServerFixture f;
    ASSERT_TRUE(f.started);
    // 98 fields beside the request's Host field.
    std::string fields98;
    for (int i = 0; i < 98; ++i) fields98 += "X-" + std::to_string(i) + ": 1\r\n";
    std::string flood;
    for (int i = 0; i < 512 * 1024; ++i) flood += "X-a: b\r\n";
    struct Case {
        const char* what;
        std::string extra;
        int status;
    };
    const Case cases[] = {
        {"100 fields, 15 KiB", fields98 + "X-Long: " + std::string(15 * 1024 - 1200, 'a') + "\r\n",
         200},
        {"one field of 17 KiB", "X-Long: " + std::string(17 * 1024, 'a') + "\r\n", 431},
        {"101 fields", fields98 + "X-a: 1\r\nX-b: 1\r\n", 431},
        // The probe's flood: headers without end, here 4 MiB of them.
        {"a flood", flood, 431},
    };
    for (const Case& c : cases) {
        RawConnection connection(f.server->MainPort());
        // The server may stop reading once it has refused the request.
        connection.Send(GetRequest("/newphase.php", c.extra));
        const std::optional<RawReply> reply = connection.Read();
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        if (c.status != 200) {
            EXPECT_EQ(Json::parse(reply->body)["errcode"], "9") << c.what;
            EXPECT_TRUE(connection.ClosedByServer()) << c.what;
        }
    }
}

TEST(AppServer, ServesTheUpdateWholeOrOneRangeOfIt) {
    std::string update(1 << 20, '\0');
    for (size_t i = 0; i < update.size(); ++i) update[i] = static_cast<char>(i * 7 % 251);
    ServerFixture f("",
                    [&](ListenOptions&, AppServiceConfig& config) { config.updateBytes = update; });
    ASSERT_TRUE(f.started);
    // The probe's request: 2,720 overlapping ranges in 8 KB.
    std::string overlapping = "bytes=0-";
    for (int i = 1; i < 2720; ++i) overlapping += ",0-";
    const std::string size = std::to_string(update.size());
    struct Case {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    };
    const Case cases[] = {
        {"", 200, update, ""},
        {overlapping, 200, update, ""},
        {"bytes=0-0,5-9", 200, update, ""},
        {"bytes=10-19", 206, update.substr(10, 10), "bytes 10-19/" + size},
        {"bytes=1048570-", 206, update.substr(1048570), "bytes 1048570-1048575/" + size},
        {"bytes=-5", 206, update.substr(update.size() - 5), "bytes 1048571-1048575/" + size},
        {"bytes=1048000-2000000", 206, update.substr(1048000), "bytes 1048000-1048575/" + size},
        {"bytes=1048576-", 416, "", "bytes */" + size},
        {"bytes=19-10", 200, update, ""},
        {"lines=1-2", 200, update, ""},
        // Blanks and tabs around the parts are read past; any other control byte in a
        // header's value is refused before the range is read.
        {"bytes =\t10 - 19", 206, update.substr(10, 10), "bytes 10-19/" + size},
        {"bytes=10-19\v", 400, "", ""},
        {"bytes=\f10-19", 400, "", ""},
    };
    for (const Case& c : cases) {
        RawConnection connection(f.server->FallbackPort());
        const std::string header = c.range.empty() ? "" : "Range: " + c.range + "\r\n";
        ASSERT_TRUE(connection.Send(GetRequest("/update.bin", header)));
        const std::optional<RawReply> reply = connection.Read();
        ASSERT_TRUE(reply) << c.range.substr(0, 40);
        EXPECT_EQ(reply->status, c.status) << c.range.substr(0, 40);
        if (c.status == 200 || c.status == 206) {
            EXPECT_TRUE(reply->body == c.body) << c.range.substr(0, 40);
        }
        const size_t at = reply->head.find("Content-Range: ");
        EXPECT_EQ(at == std::string::npos
                      ? ""
                      : reply->head.substr(at + 15, reply->head.find("\r\n", at) - at - 15),
                  c.contentRange)
            << c.range.substr(0, 40);
    }
    // A HEAD request gets the length without the bytes.
    RawConnection head(f.server->MainPort());
    ASSERT_TRUE(head.Send("HEAD /update.bin HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::optional<RawReply> headReply = head.Read(/*head=*/true);
    ASSERT_TRUE(headReply);
    EXPECT_NE(headReply->head.find("Content-Length: " + size), std::string::npos);
    ASSERT_TRUE(head.Send(GetRequest("/newphase.php")));
    EXPECT_EQ(head.Read()->body, f.simulator.Newest(f.clock.now).period);
}

}  // namespace
}  // namespace veltra
