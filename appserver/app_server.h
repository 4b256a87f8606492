// The application server on the network: the main and the fallback port, both
// answering through one AppService. Event-driven: a few threads (one per core by
// default) each wait on many connections at once, so an idle, slow or hostile client
// costs a connection's few kilobytes and never a thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "appserver/app_service.h"

namespace veltra {

struct ListenOptions {
    std::string address = "127.0.0.1";
    int mainPort = 19300;      // 0: any free port
    int fallbackPort = 19200;  // 0: any free port
    int threads = 0;           // threads serving both ports; 0: one per core
    // Bounds of one request: its body, its header block (request line included) in
    // bytes and in fields. Larger requests get 413 or 431 and the connection closes.
    size_t maxBodyBytes = 64 * 1024;
    size_t maxHeaderBytes = 16 * 1024;
    int maxHeaderFields = 100;
    // A request must arrive whole within this time of its first byte (of the
    // connection, for the first request); otherwise 408 and the connection closes.
    std::chrono::milliseconds requestDeadline{5000};
    // A kept-alive connection with no request under way is closed after this long.
    // Longer than the 60 s an nginx in front keeps idle upstream connections, so the
    // proxy, not this server, ends them and never sends on a closing connection.
    std::chrono::milliseconds keepAliveTimeout{75000};
    // A reply must be taken by the client within this time, or the connection closes.
    std::chrono::milliseconds sendTimeout{60000};
    // Open connections at most (both ports); more are closed at once. 0: from the
    // process's open-file limit in force when the server starts (see RaiseOpenFileLimit).
    int maxConnections = 0;
    // Listening sockets to serve instead of binding the ports (the service manager
    // passes them); -1: the port is bound. The server owns a socket once given it.
    int mainSocket = -1;
    int fallbackSocket = -1;
    // After this long with no connection open, onIdle is called once (on a server
    // thread); measured on uptime (milliseconds, may wrap). 0: never.
    std::chrono::milliseconds idleTimeout{0};
    std::function<int32_t()> uptime;
    std::function<void()> onIdle;
};

// Raises the process's open-file limit to its hard limit (at most 2^20 files): a
// thousand idle connections need more than the usual soft limit of 1024. Called once
// by the program at start-up, before the server starts; the limit now in force, or -1
// when it cannot be read.
int RaiseOpenFileLimit();

class AppServer {
  public:
    AppServer(AppService& service, ListenOptions options);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Binds both ports and serves them on background threads; returns true once both
    // accept connections, false (error says why) when a port cannot be bound.
    bool Start(std::string* error);
    // Stops both ports: requests waiting for a slow reply are answered at once, open
    // connections are closed, the threads are joined. Safe to call more than once.
    void Stop();

    int MainPort() const { return mainPort; }
    int FallbackPort() const { return fallbackPort; }
    // "http://ADDR:PORT/appinit.php" and "http://ADDR:PORT/".
    std::string MainUrl() const;
    std::string FallbackUrl() const;

    // Connections open now (for tests and /stats-like checks).
    int OpenConnections() const;

  private:
    class Engine;
    std::string HostPort(int port) const;

    AppService& service;
    ListenOptions options;
    std::unique_ptr<Engine> engine;
    int mainPort = -1;
    int fallbackPort = -1;
};

}  // namespace veltra
