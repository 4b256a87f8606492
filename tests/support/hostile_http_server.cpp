// Endless and expanding replies over cpp-httplib, compressed with zlib.
#include "tests/support/hostile_http_server.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace veltra::test {
namespace {

// count zeros, compressed as gzip (windowBits 31) or as a zlib stream, which is what
// HTTP calls deflate (windowBits 15).
std::string CompressedZeros(int64_t count, int windowBits) {
    // Feeds count zeros in pieces of at most 1 MiB, reusing one zero buffer. For kBombBytes that
    // is 32 pieces, and only the last is given Z_FINISH. Each piece's output is drained in 64 KiB
    // blocks until deflate leaves room in out. A count of zero finishes at once with only the
    // stream's framing.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    std::string compressed;
    for (int64_t left = count;;) {
        const auto piece = static_cast<uInt>(std::min<int64_t>(left, zeros.size()));
        stream.next_in = zeros.data();
        stream.avail_in = piece;
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int state = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            state = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // With Z_FINISH, a stream that has not ended yet goes round again with an empty piece and
        // Z_FINISH, until deflate reports Z_STREAM_END.
        if (flush == Z_FINISH && state == Z_STREAM_END) break;
    }
    deflateEnd(&stream);
    return compressed;
}

}  // namespace

// Both bombs are compressed once here, so each request only hands out the ready string.
HostileHttpServer::HostileHttpServer()
    : gzipBomb(CompressedZeros(kBombBytes, 31)), deflateBomb(CompressedZeros(kBombBytes, 15)) {
    server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
        Endless(res, "text/plain");
    });
    server.Get("/endless.html", [this](const httplib::Request&, httplib::Response& res) {
        Endless(res, "text/html");
    });
    server.Get("/endless.png", [this](const httplib::Request&, httplib::Response& res) {
        Endless(res, "image/png");
    });
    // An octet type: httplib compresses text replies by itself when the client accepts it.
    server.Get("/gzip", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(gzipBomb, "application/octet-stream");
    });
    server.Get("/deflate", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "deflate");
        res.set_content(deflateBomb, "application/octet-stream");
    });
    // The page's one picture points at /endless.png, so a client that fetches the page's pictures
    // runs into an endless body.
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><body><p>广告页</p><img src=\"/endless.png\"></body></html>",
                        "text/html; charset=utf-8");
    });
    // Binding happens before the thread starts, so Url already works when the constructor returns.
    // A failed bind throws before any thread exists, and a throwing constructor runs no
    // destructor.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    // Bound and listening already: connections wait until the thread accepts them.
    thread = std::thread([this] { server.listen_after_bind(); });
}

HostileHttpServer::~HostileHttpServer() {
    // stopping is set first so that every endless provider returns false on its next call, and its
    // body ends instead of holding its connection open.
    stopping = true;
    server.stop();
    thread.join();
}

std::string HostileHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// endlessRunning goes up when the reply is set up and down in the release callback, once the
// provider has stopped for any reason. Each provider call writes one shared 64 KiB block of 'x'.
// It returns false, which ends the reply, when the server is stopping or the write fails because
// the client has gone.
void HostileHttpServer::Endless(httplib::Response& res, const char* type) {
    ++endlessRunning;
    res.set_chunked_content_provider(
        type,
        [this](size_t, httplib::DataSink& sink) {
            static const std::string piece(64 * 1024, 'x');
            if (stopping || !sink.write(piece.data(), piece.size())) return false;
            endlessSent += static_cast<int64_t>(piece.size());
            return true;
        },
        [this](bool) { --endlessRunning; });
}

}  // namespace veltra::test
