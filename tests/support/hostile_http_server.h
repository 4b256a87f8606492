// A local HTTP server on 127.0.0.1 at a free port whose replies have no end or grow
// without bound once decoded: for the tests that every HTTP client cuts a body at its
// limit, whatever the server sends.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace veltra::test {

class HostileHttpServer {
  public:
    // The decoded size of the compressed bodies: twice the 16 MiB the clients allow.
    static constexpr int64_t kBombBytes = 32 * 1024 * 1024;

    // Paths (every reply is a 200):
    //   /endless      bytes without end, chunked, until the client goes (text/plain)
    //   /endless.html the same as a page, /endless.png as a picture
    //   /gzip         kBombBytes zeros, gzip-compressed (about 32 KiB on the wire)
    //   /deflate      the same with Content-Encoding: deflate
    //   /page         a page whose one picture is /endless.png
    HostileHttpServer();
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    std::string Url(const std::string& path) const;
    // The bytes of endless bodies handed to the connection so far, all paths together.
    int64_t EndlessBytesSent() const { return endlessSent; }
    // Endless bodies still being sent (their clients have not gone yet).
    int EndlessRunning() const { return endlessRunning; }

  private:
    void Endless(httplib::Response& res, const char* type);

    httplib::Server server;
    std::string gzipBomb;
    std::string deflateBomb;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> endlessSent{0};
    std::atomic<int> endlessRunning{0};
};

}  // namespace veltra::test
