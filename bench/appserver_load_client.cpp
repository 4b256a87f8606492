// Load client for the local application server: a fixed number of encrypted calls
// (handshake, then the call) from a number of concurrent workers, as the program makes
// them: each worker keeps its connection from call to call. With --connection per-call
// each call opens a connection of its own and closes it after the call (the program's
// first call, or one after its connection was closed). Every reply is opened and
// checked.
//
//   appserver_load_client http://127.0.0.1:PORT [--path /draw.php] [--function newestdraw]
//                         [--requests N] [--concurrency C] [--connection kept|per-call]
//
// With --idle N it holds N idle kept-alive connections instead: each sends one
// newest-period read and waits; "answered A" is printed once all replies are in. When
// standard input ends, each connection sends a second read; "held H" counts those still
// open and answered. Exit status 0 when every one was answered both times.
//
//   appserver_load_client http://127.0.0.1:PORT --idle N [--path /newphase.php]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/envelope_codec.h"
#include "server/url_escape.h"

namespace {

using namespace veltra;

struct Options {
    std::string host;
    int port = 0;
    std::string path = "/draw.php";
    std::string function = "newestdraw";
    int requests = 10000;
    int concurrency = 50;
    int idle = 0;
    bool connectionPerCall = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    if (argc < 2) return false;
    const std::string url = argv[1];
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0) return false;
    const std::string rest = url.substr(prefix.size());
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    options->host = rest.substr(0, colon);
    options->port = std::atoi(rest.substr(colon + 1).c_str());
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--path") {
            options->path = value;
        } else if (name == "--function") {
            options->function = value;
        } else if (name == "--requests") {
            options->requests = std::atoi(value.c_str());
        } else if (name == "--concurrency") {
            options->concurrency = std::atoi(value.c_str());
        } else if (name == "--connection" && (value == "kept" || value == "per-call")) {
            options->connectionPerCall = value == "per-call";
        } else if (name == "--idle") {
            options->idle = std::atoi(value.c_str());
        } else {
            return false;
        }
    }
    return options->port > 0 && options->requests > 0 && options->concurrency > 0;
}

// A connection to the server for one call: POSTs answered with a Content-Length, as
// plain sockets so the load client costs little beside the server.
class CallConnection {
  public:
    explicit CallConnection(const sockaddr_in& address)
        : fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd < 0) return;
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~CallConnection() {
        if (fd >= 0) close(fd);
    }
    CallConnection(const CallConnection&) = delete;
    CallConnection& operator=(const CallConnection&) = delete;

    // One POST; the body of a 200 reply, or nullopt on failure. last: the connection
    // ends after this request.
    std::optional<std::string> Post(const Options& options, const std::string& body, bool last) {
        if (fd < 0) return std::nullopt;
        const std::string request = "POST " + options.path + " HTTP/1.1\r\nHost: " + options.host +
                                    (last ? "\r\nConnection: close" : "\r\nConnection: Keep-Alive") +
                                    "\r\nContent-Type: application/x-www-form-urlencoded"
                                    "\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return std::nullopt;
            sent += static_cast<size_t>(n);
        }
        std::string reply;
        size_t headerEnd = std::string::npos;
        size_t total = std::string::npos;
        char buffer[8192];
        while (total == std::string::npos || reply.size() < total) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            reply.append(buffer, static_cast<size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = reply.find("\r\n\r\n");
                if (headerEnd == std::string::npos) continue;
                const size_t at = reply.find("Content-Length: ");
                if (at == std::string::npos || at > headerEnd) return std::nullopt;
                total = headerEnd + 4 + std::strtoul(reply.c_str() + at + 16, nullptr, 10);
            }
        }
        if (reply.rfind("HTTP/1.1 200", 0) != 0) return std::nullopt;
        return reply.substr(headerEnd + 4);
    }

  private:
    int fd;
};

// One handshake and one call over connection; true when the reply's data opens to a
// JSON object. last: the connection ends with the call.
bool CallOver(CallConnection& connection, const Options& options, int rand, bool last) {
    const std::optional<std::string> handshake =
        connection.Post(options, "DATA=GETRAND?1700000000", false);
    if (!handshake) return false;
    const nlohmann::json key = nlohmann::json::parse(*handshake, nullptr, false);
    if (!key.is_object() || key.value("errcode", "") != "0") return false;
    const std::string handshakeKey = OpenHandshakeKey(key.value("data", ""));

    nlohmann::ordered_json request;
    request["rand"] = std::to_string(rand);
    request["funname"] = options.function;
    request["appid"] = "2111";
    request["param"] = nlohmann::ordered_json::array();
    const std::optional<std::string> call = connection.Post(
        options, "DATA=" + EncryptRequest(UrlEscapeUtf8(request.dump()), handshakeKey), last);
    if (!call) return false;
    const nlohmann::json reply = nlohmann::json::parse(*call, nullptr, false);
    if (!reply.is_object() || reply.value("errcode", "") != "0") return false;
    const nlohmann::json data =
        nlohmann::json::parse(OpenData(reply.value("data", ""), rand), nullptr, false);
    return data.is_object();
}

// One call over the worker's connection (opened when there is none). The connection is
// kept for the next call unless the call failed or each call has its own.
bool OneCall(const sockaddr_in& address, const Options& options, int rand,
             std::unique_ptr<CallConnection>& connection) {
    if (!connection) connection = std::make_unique<CallConnection>(address);
    const bool ok = CallOver(*connection, options, rand, options.connectionPerCall);
    if (!ok || options.connectionPerCall) connection.reset();
    return ok;
}

// Sends one GET on an open kept-alive connection.
bool SendRead(int fd, const Options& options) {
    const std::string request =
        "GET " + options.path + " HTTP/1.1\r\nHost: " + options.host + "\r\n\r\n";
    return send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
}

// True when a 200 reply with its whole body comes back before the deadline.
bool ReceiveRead(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string reply;
    char buffer[4096];
    for (;;) {
        const size_t end = reply.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = reply.find("Content-Length: ");
            if (at == std::string::npos || at > end) return false;
            const size_t length = std::strtoul(reply.c_str() + at + 16, nullptr, 10);
            if (reply.size() >= end + 4 + length) return reply.rfind("HTTP/1.1 200", 0) == 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const timeval patience{static_cast<time_t>(left.count() / 1000000),
                               static_cast<suseconds_t>(left.count() % 1000000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        reply.append(buffer, static_cast<size_t>(n));
    }
}

// One read on every connection, all sent before any reply is awaited; how many were
// answered within 30 s.
int ReadOnEach(const std::vector<int>& fds, const Options& options) {
    std::vector<bool> sent;
    for (const int fd : fds) sent.push_back(fd >= 0 && SendRead(fd, options));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int answered = 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (sent[i] && ReceiveRead(fds[i], deadline)) ++answered;
    }
    return answered;
}

int HoldIdle(const sockaddr_in& address, Options options) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (options.path == "/draw.php") options.path = "/newphase.php";
    std::vector<int> fds;
    for (int i = 0; i < options.idle; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 &&
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
        fds.push_back(fd);
    }
    const int answered = ReadOnEach(fds, options);
    std::printf("idle %d answered %d\n", options.idle, answered);
    std::fflush(stdout);
    char ignored[256];
    while (std::fread(ignored, 1, sizeof ignored, stdin) > 0) {
    }
    const int held = ReadOnEach(fds, options);
    for (const int fd : fds) {
        if (fd >= 0) close(fd);
    }
    std::printf("held %d\n", held);
    return answered == options.idle && held == options.idle ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: appserver_load_client http://HOST:PORT [--path P] [--function F] "
                     "[--requests N] [--concurrency C] [--connection kept|per-call] "
                     "[--idle N]\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    if (inet_pton(AF_INET, options.host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "appserver_load_client: the host must be an IPv4 address\n");
        return 2;
    }
    if (options.idle > 0) return HoldIdle(address, options);
    std::atomic<int> next = 0;
    std::atomic<int> failed = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < options.concurrency; ++w) {
        workers.emplace_back([&] {
            std::unique_ptr<CallConnection> connection;
            for (int i = next++; i < options.requests; i = next++) {
                if (!OneCall(address, options, i % 10000, connection)) ++failed;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("calls %d  failed %d  seconds %.3f  calls/s %.1f\n", options.requests,
                failed.load(), seconds, options.requests / seconds);
    return failed == 0 ? 0 : 1;
}
