// The updater tests' HTTP server on cpp-httplib.
#include "tests/updater/download_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace veltra::test {

// The payload lives as long as the server, because the content providers read it on the server
// thread after the constructor returns.
DownloadServer::DownloadServer(std::string bytes) : payload(std::move(bytes)) {
    // This runs for every request before routing, so Requests() also counts requests that no route
    // answers. Returning Unhandled lets routing go on as usual.
    server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/program", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(payload, "application/octet-stream");
    });
    server.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                // Each call sends at most 64 KiB, and the last piece ends the stream. A 150 KiB
                // payload, for example, goes out as 64, 64 and 22 KiB.
                const size_t piece = std::min<size_t>(payload.size() - offset, 64 * 1024);
                sink.write(payload.data() + offset, piece);
                if (offset + piece == payload.size()) sink.done();
                return true;
            });
    });
    server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/program");
    });
    server.Get("/loop",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not found", "text/plain");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "application/octet-stream");
    });
    server.Get("/truncated", [this](const httplib::Request&, httplib::Response& res) {
        // Content-Length announces the whole payload, but only the first half is written, so the
        // client gets fewer bytes than announced.
        res.set_content_provider(payload.size(), "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;  // closes the connection
                                     sink.write(payload.data(), payload.size() / 2);
                                     return true;
                                 });
    });
    server.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
        // After 1 GiB is announced, the payload is written once and the next call returns false,
        // far short of the announced length.
        res.set_content_provider(size_t{1} << 30, "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= payload.size()) return false;
                                     sink.write(payload.data(), payload.size());
                                     return true;
                                 });
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(payload.size(), "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first call writes 1024 bytes. Any later call runs the
                                     // hook and then holds this server thread until the destructor
                                     // releases it.
                                     if (offset == 0) {
                                         sink.write(payload.data(), 1024);
                                         return true;
                                     }
                                     if (stallHook) stallHook();
                                     WaitForRelease();
                                     return false;
                                 });
    });
    // Gives the number of a free loopback port, or a negative value if binding fails, in which
    // case the wait loop below is skipped.
    port = server.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; connections wait in its backlog until the
    // thread accepts them.
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing before the accept loop runs: let it start first.
    while (port > 0 && !server.is_running()) std::this_thread::yield();

    // Bound but never listening: a connection to this port is refused, and no other
    // program can take the port while the server lives.
    closedPortSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 in the zeroed address lets the kernel choose a free port, and getsockname then reads
    // back which one it picked; if either call fails, closedPort stays 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(closedPortSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(closedPortSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        closedPort = ntohs(address.sin_port);
    }
}

DownloadServer::~DownloadServer() {
    {
        std::lock_guard lock(mutex);
        // Setting the flag under the mutex means WaitForRelease cannot miss it between checking
        // the flag and going to sleep.
        stopping = true;
    }
    // A /stall handler still blocked in WaitForRelease is released before stop() and join(), so
    // the server thread can finish.
    released.notify_all();
    server.stop();
    if (thread.joinable()) thread.join();
    if (closedPortSocket >= 0) close(closedPortSocket);
}

std::string DownloadServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::string DownloadServer::UnreachableUrl() const {
    return "http://127.0.0.1:" + std::to_string(closedPort) + "/program";
}

void DownloadServer::WaitForRelease() {
    std::unique_lock lock(mutex);
    // The predicate makes a notify sent before this call, or a spurious wakeup, harmless, and the
    // wait returns as soon as stopping is true.
    released.wait(lock, [this] { return stopping; });
}

}  // namespace veltra::test
