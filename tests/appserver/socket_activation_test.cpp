// The server started by the service manager: listening sockets passed in and matched
// to the endpoints, and the end after a stretch without connections.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "appserver/app_server.h"
#include "appserver/draw_simulator.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/idle_watch.h"
#include "appserver/passed_sockets.h"
#include "tests/support/manual_clock.h"

namespace veltra {
namespace {

// A listening loopback socket on a free port, as a service manager would pass it.
struct Listening {
    Listening() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd, 16);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    int fd = -1;
    int port = 0;
};

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends a request for the newest period and reads the reply's first bytes; the
// connection stays open (kept alive).
std::string AskNewest(int fd) {
    const std::string request = "GET /newphase.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return {};
    char reply[512] = {};
    const ssize_t n = recv(fd, reply, sizeof reply - 1, 0);
    return n > 0 ? std::string(reply, static_cast<size_t>(n)) : std::string();
}

TEST(IdleWatch, EndsOnlyAfterTheWholeStretchWithoutConnections) {
    struct Case {
        const char* name;
        int32_t start;
        int32_t later;
        int open;
        bool expired;
    };
    const Case cases[] = {
        {"just short", 1000, 1999, 0, false},
        {"the stretch", 1000, 2000, 0, true},
        {"an open connection", 1000, 90000, 1, false},
        {"across the counter's wrap", INT32_MAX - 500, INT32_MIN + 499, 0, true},
        {"short across the wrap", INT32_MAX - 500, INT32_MIN + 498, 0, false},
    };
    for (const Case& c : cases) {
        int32_t now = c.start;
        IdleWatch watch(std::chrono::milliseconds(1000), [&] { return now; });
        now = c.later;
        EXPECT_EQ(watch.Expired(c.open), c.expired) << c.name;
    }
    // Activity starts the stretch again; an open connection counts as activity.
    int32_t now = 0;
    IdleWatch watch(std::chrono::milliseconds(1000), [&] { return now; });
    now = 900;
    watch.Active();
    now = 1800;
    EXPECT_FALSE(watch.Expired(0));
    EXPECT_FALSE(watch.Expired(2));
    now = 2799;
    EXPECT_FALSE(watch.Expired(0));
    now = 2800;
    EXPECT_TRUE(watch.Expired(0));
}

TEST(PassedSockets, EachGoesToTheEndpointBoundToItsAddressAndPort) {
    struct Case {
        const char* name;
        std::vector<PassedSocket> sockets;
        int mainSocket;
        int fallbackSocket;
        const char* error;  // empty: matched
    };
    const Case cases[] = {
        {"none passed", {}, -1, -1, ""},
        {"both, any order", {{4, "127.0.0.1", 19200}, {3, "127.0.0.1", 19300}}, 3, 4, ""},
        {"the main one only", {{3, "127.0.0.1", 19300}}, 3, -1, ""},
        {"another port", {{3, "127.0.0.1", 8080}}, -1, -1, "127.0.0.1:8080 is neither"},
        {"another address", {{3, "0.0.0.0", 19300}}, -1, -1, "0.0.0.0:19300 is neither"},
        {"two for one port",
         {{3, "127.0.0.1", 19300}, {4, "127.0.0.1", 19300}},
         3,
         -1,
         "two passed sockets for 127.0.0.1:19300"},
    };
    for (const Case& c : cases) {
        ListenOptions options;
        std::string error;
        const bool ok = AssignPassedSockets(c.sockets, options, &error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        if (ok) {
            EXPECT_EQ(options.mainSocket, c.mainSocket) << c.name;
            EXPECT_EQ(options.fallbackSocket, c.fallbackSocket) << c.name;
        }
    }
}

// The server on a passed main socket and a port of its own, ending itself after 1 s of
// its uptime counter without connections. The counter is the test's; every read of it
// is counted, so the test can wait for the server to have looked at it.
struct IdleServer {
    IdleServer() {
        ListenOptions options;
        options.mainPort = passed.port;
        options.mainSocket = passed.fd;
        options.fallbackPort = 0;
        options.threads = 2;
        options.idleTimeout = std::chrono::milliseconds(1000);
        options.uptime = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++reads;
            changed.notify_all();
            return uptime;
        };
        options.onIdle = [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++idleCalls;
            changed.notify_all();
        };
        service = std::make_unique<AppService>(clock, simulator, keys, faults, AppServiceConfig());
        server = std::make_unique<AppServer>(*service, options);
        std::string error;
        started = server->Start(&error);
        EXPECT_TRUE(started) << error;
    }
    void SetUptime(int32_t value) {
        std::lock_guard<std::mutex> lock(mutex);
        uptime = value;
    }
    // Waits (at most 20 s) until the server has read the counter `more` more times.
    bool Looked(int more = 2) {
        std::unique_lock<std::mutex> lock(mutex);
        const int until = reads + more;
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return reads >= until; });
    }
    bool Idled() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return idleCalls > 0; });
    }
    int IdleCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        return idleCalls;
    }

    Listening passed;
    test::ManualClock clock;
    FixedOffsetZone zone{8 * 3600};
    DrawSimulator simulator{zone, 7};
    HandshakeKeys keys{"secret"};
    FaultPlan faults;
    std::mutex mutex;
    std::condition_variable changed;
    int32_t uptime = 0;
    int reads = 0;
    int idleCalls = 0;
    std::unique_ptr<AppService> service;
    std::unique_ptr<AppServer> server;
    bool started = false;
};

TEST(AppServer, ServesAPassedSocketAndEndsAfterTheIdleStretch) {
    IdleServer s;
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.server->MainPort(), s.passed.port);
    EXPECT_NE(s.server->FallbackPort(), s.passed.port);

    // A kept connection holds the server however long it stays.
    const int kept = Connect(s.passed.port);
    ASSERT_GE(kept, 0);
    EXPECT_EQ(AskNewest(kept).rfind("HTTP/1.1 200", 0), 0u);
    s.SetUptime(60000);
    ASSERT_TRUE(s.Looked());
    EXPECT_EQ(s.IdleCalls(), 0);

    // Its end starts the stretch: not over 999 ms later, over at 1000 ms, said once.
    close(kept);
    for (int i = 0; i < 200 && s.server->OpenConnections() > 0; ++i) ASSERT_TRUE(s.Looked(1));
    s.SetUptime(60999);
    ASSERT_TRUE(s.Looked());
    EXPECT_EQ(s.IdleCalls(), 0);
    s.SetUptime(61000);
    ASSERT_TRUE(s.Idled());
    s.server->Stop();
    EXPECT_EQ(s.IdleCalls(), 1);
}

}  // namespace
}  // namespace veltra
