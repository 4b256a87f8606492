// The raw request recorder.
#include "tests/server/raw_http_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/text_integer.h"

namespace veltra::test {
namespace {

// Binds a stream socket to the loopback address with port 0, so the kernel picks a free port. It
// then reads the chosen port back through getsockname into *port. The returned descriptor is bound
// but not yet listening.
int BoundSocket(int* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // getsockname is the only way to learn the port, because binding to port 0 leaves the assigned
    // number unknown to the caller.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Reads one request: headers, then as many body bytes as Content-Length says.
std::string ReadRequest(int fd) {
    std::string data;
    char buffer[65536];
    size_t expected = std::string::npos;
    // expected stays npos until the blank line that ends the headers has arrived. It then becomes
    // the header length, plus 4 for the CRLFCRLF, plus the body length. For example, 100 header
    // bytes with "Content-Length: 5" give expected = 109. A request without that header is taken
    // to have no body.
    while (true) {
        const size_t headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos && expected == std::string::npos) {
            const std::string headers = data.substr(0, headerEnd);
            const size_t at = headers.find("Content-Length: ");
            const size_t bodyLength =
                at == std::string::npos ? 0 : IntegerOfText(headers.substr(at + 16));
            expected = headerEnd + 4 + bodyLength;
        }
        if (expected != std::string::npos && data.size() >= expected) return data;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // On end of stream or a read error, whatever was gathered is returned. This may be
        // partial, or empty if the client sent nothing.
        if (got <= 0) return data;
        data.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

// Binding and listening both happen before the thread starts. Url() is usable as soon as the
// constructor returns, and early connections wait in the backlog of 16 until Serve reaches accept.
RawHttpListener::RawHttpListener(std::string cannedResponse, bool holdConnections,
                                 bool keepConnections)
    : response(std::move(cannedResponse)), hold(holdConnections), keepAlive(keepConnections) {
    listenFd = BoundSocket(&port);
    listen(listenFd, 16);
    thread = std::thread([this] { Serve(); });
}

// Order matters here. Setting stopping and notifying first wakes a held request. Shutting the
// listening socket makes accept fail so Serve returns. Shutting servedFd unblocks a read on a kept
// connection. The join comes before closing listenFd, so the thread never uses a closed
// descriptor.
RawHttpListener::~RawHttpListener() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    released.notify_all();
    shutdown(listenFd, SHUT_RDWR);  // wakes the blocked accept
    {
        std::lock_guard lock(mutex);
        if (servedFd >= 0) shutdown(servedFd, SHUT_RDWR);  // and a read on a kept connection
    }
    thread.join();
    close(listenFd);
}

void RawHttpListener::Serve() {
    while (true) {
        const int fd = accept(listenFd, nullptr, nullptr);
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex);
            ++connections;
            servedFd = fd;
            // A connection accepted in the window after the destructor set stopping is shut down
            // at once, so its read returns immediately instead of blocking the join.
            if (stopping) shutdown(fd, SHUT_RDWR);
        }
        bool stop = false;
        do {
            const std::string request = ReadRequest(fd);
            // Without keepAlive, an empty read is still recorded as a request and answered.
            if (request.empty() && keepAlive) break;  // the client closed a kept connection
            std::unique_lock lock(mutex);
            requests.push_back(request);
            // The hook runs with the mutex held, so it must not call Requests, Connections or
            // OnRequest on this listener, because they lock the same non-recursive mutex.
            if (requestHook) requestHook();
            if (hold) released.wait(lock, [this] { return stopping; });
            // stop is also taken when not holding. A destructor that runs during a keep-alive
            // session therefore ends the session after the current reply.
            stop = stopping;
            lock.unlock();
            if (!hold) {
                // Partial writes continue from sent. The first failed write abandons the rest of
                // the response.
                for (size_t sent = 0; sent < response.size();) {
                    const ssize_t n = write(fd, response.data() + sent, response.size() - sent);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
            }
        } while (keepAlive && !stop);
        {
            std::lock_guard lock(mutex);
            // servedFd is cleared before close, so the destructor never shuts down a descriptor
            // number that is already closed and possibly reused.
            servedFd = -1;
        }
        close(fd);
        if (stop) return;
    }
}

std::string RawHttpListener::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> RawHttpListener::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

int RawHttpListener::Connections() const {
    std::lock_guard lock(mutex);
    return connections;
}

// Each extraHeaders line must carry its own CRLF, because only the final blank line is added here.
// For example, Response(200, "ok") gives "HTTP/1.1 200 X\r\nContent-Length: 2\r\nConnection:
// close\r\n\r\nok".
std::string RawHttpListener::Response(int status, const std::string& body,
                                      const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

int ClosedPort() {
    int port = 0;
    const int fd = BoundSocket(&port);
    close(fd);  // bound but never listening: nothing answers there now
    return port;
}

}  // namespace veltra::test
