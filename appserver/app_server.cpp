// The HTTP side of the application server on Boost.Asio and Boost.Beast's parser.
//
// Each thread runs its own event loop and owns the connections it accepts; a
// connection is a small state machine: wait until readable (no buffer is held while
// idle), read what is there, feed the bounded parser, answer, and either wait for the
// next request or close. One timer per connection carries whichever bound applies:
// the request deadline, the keep-alive timeout, the send timeout, or a fault's delay.
#include "appserver/app_server.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "appserver/byte_range.h"
#include "appserver/http_request_parser.h"
#include "appserver/idle_watch.h"

namespace veltra {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string HostText(const asio::ip::address& address) {
    const std::string text = address.to_string();
    return address.is_v6() ? "[" + text + "]" : text;
}

// The largest number of connections the open-file limit in force allows, keeping some
// files for everything else.
int ConnectionsTheFileLimitAllows() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1000;
    const rlim_t usable = limit.rlim_cur > 128 ? limit.rlim_cur - 64 : limit.rlim_cur / 2;
    return static_cast<int>(std::min<rlim_t>(usable, 1 << 20));
}

using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
using DeferAccept = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_DEFER_ACCEPT>;

// True when nothing listens on endpoint: a plain bind (with SO_REUSEADDR, so
// connections of an earlier server still closing do not count) succeeds.
bool PortIsFree(const tcp::endpoint& endpoint) {
    asio::io_context io;
    tcp::acceptor probe(io);
    error_code ec;
    probe.open(endpoint.protocol(), ec);
    if (!ec) probe.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) probe.bind(endpoint, ec);
    return !ec;
}

// Takes a listening socket someone else bound (fd; the acceptor owns it then), with
// the options the server sets on its own.
bool Adopt(tcp::acceptor& acceptor, int fd) {
    error_code ec;
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return false;
    acceptor.assign(bound.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), fd, ec);
    if (ec) return false;
    // Where the options cannot be set the socket still serves, a little slower.
    acceptor.set_option(tcp::no_delay(true), ec);
    acceptor.set_option(DeferAccept(1), ec);
    return true;
}

// Opens acceptor listening on endpoint, sharing the port with the server's other
// threads. TCP_NODELAY is set here once: accepted connections inherit it.
bool Listen(tcp::acceptor& acceptor, const tcp::endpoint& endpoint) {
    error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.set_option(ReusePort(true), ec);
    if (!ec) acceptor.set_option(tcp::no_delay(true), ec);
    if (!ec) acceptor.set_option(DeferAccept(1), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) acceptor.close(ec);
    return acceptor.is_open();
}

}  // namespace

class AppServer::Engine {
  public:
    class Connection;

    // One listening port: its address, and its number once bound.
    struct Port {
        explicit Port(bool fallback) : fallback(fallback) {}
        bool fallback;
        int number = -1;
    };

    // A thread's own listening socket on a port. Every thread listens on each port
    // with SO_REUSEPORT, so the kernel hands each new connection to one thread's queue
    // and wakes that thread alone; a connection is served where it was accepted.
    struct Listener {
        Listener(asio::io_context& io, Port& port) : acceptor(io), retry(io), port(port) {}
        tcp::acceptor acceptor;
        asio::steady_timer retry;  // after a failed accept (out of files): try again soon
        Port& port;
    };

    // One thread, its event loop and the connections it owns.
    struct Worker {
        asio::io_context io{1};
        std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
        std::vector<std::unique_ptr<Listener>> listeners;
        std::unordered_set<std::shared_ptr<Connection>> live;
        std::thread thread;
    };

    Engine(AppService& service, const ListenOptions& options) : service(service), options(options) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int count = options.threads > 0 ? options.threads : static_cast<int>(cores);
        for (int i = 0; i < count; ++i) workers.push_back(std::make_unique<Worker>());
        limits.headerBytes = options.maxHeaderBytes;
        limits.headerFields = options.maxHeaderFields;
        limits.bodyBytes = options.maxBodyBytes;
        maxConnections =
            options.maxConnections > 0 ? options.maxConnections : ConnectionsTheFileLimitAllows();
        ports.push_back(std::make_unique<Port>(false));
        ports.push_back(std::make_unique<Port>(true));
    }

    // Binds a port (0: any free one) on every thread, or serves a listening socket
    // passed in (passed >= 0) on every thread; its number, or -1.
    int Bind(size_t index, const std::string& address, int number, int passed) {
        Port& port = *ports[index];
        error_code ec;
        if (passed >= 0) return Share(port, passed);
        const asio::ip::address ip = asio::ip::make_address(address, ec);
        if (ec) return -1;
        tcp::endpoint endpoint(ip, static_cast<unsigned short>(number));
        // Sockets with SO_REUSEPORT share a port with any other socket of this user
        // that sets it too. A port something already listens on is reported as taken:
        // a first bind without the option tells.
        if (number != 0 && !PortIsFree(endpoint)) return -1;
        std::vector<std::unique_ptr<Listener>> bound;
        for (auto& worker : workers) {
            auto listener = std::make_unique<Listener>(worker->io, port);
            if (!Listen(listener->acceptor, endpoint)) return -1;
            endpoint.port(listener->acceptor.local_endpoint(ec).port());
            if (ec) return -1;
            bound.push_back(std::move(listener));
        }
        for (size_t i = 0; i < workers.size(); ++i) {
            workers[i]->listeners.push_back(std::move(bound[i]));
        }
        port.number = endpoint.port();
        return port.number;
    }

    // One passed socket for every thread: each gets a descriptor of its own for it.
    // The kernel then wakes every thread for a connection and one takes it; the
    // server a socket is passed to serves one desktop, where that costs nothing.
    int Share(Port& port, int fd) {
        std::vector<std::unique_ptr<Listener>> adopted;
        for (size_t i = 0; i < workers.size(); ++i) {
            const int own = i == 0 ? fd : fcntl(fd, F_DUPFD_CLOEXEC, 0);
            auto listener = std::make_unique<Listener>(workers[i]->io, port);
            if (own < 0 || !Adopt(listener->acceptor, own)) {
                if (own >= 0 && own != fd) close(own);
                return -1;
            }
            adopted.push_back(std::move(listener));
        }
        error_code ec;
        const int number = adopted.front()->acceptor.local_endpoint(ec).port();
        if (ec) return -1;
        for (size_t i = 0; i < workers.size(); ++i) {
            workers[i]->listeners.push_back(std::move(adopted[i]));
        }
        port.number = number;
        return number;
    }

    void Run() {
        if (options.idleTimeout.count() > 0 && options.uptime && options.onIdle) {
            idle.emplace(options.idleTimeout, options.uptime);
            idleTimer.emplace(workers.front()->io);
            WatchIdle();
        }
        for (auto& worker : workers) {
            for (const auto& listener : worker->listeners) Accept(*worker, *listener);
            worker->guard.emplace(worker->io.get_executor());
            worker->thread = std::thread([w = worker.get()] { w->io.run(); });
        }
    }

    void Stop();

    int Open() const { return open.load(); }

    // A connection ended: the idle stretch starts again.
    void Ended() {
        if (idle) idle->Active();
    }

    AppService& service;
    const ListenOptions& options;
    HttpRequestParser::Limits limits;
    int maxConnections = 0;
    std::atomic<bool> stopping = false;
    std::atomic<int> open = 0;

  private:
    void Accept(Worker& worker, Listener& listener);

    // Looks at the idle stretch a few times within it, on the first thread.
    void WatchIdle() {
        const auto period = std::clamp(idle->Limit() / 10, std::chrono::milliseconds(10),
                                       std::chrono::milliseconds(1000));
        idleTimer->expires_after(period);
        idleTimer->async_wait([this](error_code ec) {
            if (ec || stopping) return;
            if (idle->Expired(open.load())) {
                options.onIdle();
                return;
            }
            WatchIdle();
        });
    }

    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::unique_ptr<Port>> ports;
    std::optional<IdleWatch> idle;
    std::optional<asio::steady_timer> idleTimer;
};

class AppServer::Engine::Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(Engine& engine, Worker& worker, Port& port, tcp::socket socket)
        : engine(engine), worker(worker), port(port), socket(std::move(socket)), timer(worker.io) {}

    void Start() {
        worker.live.insert(shared_from_this());
        error_code ec;
        socket.non_blocking(true, ec);  // TCP_NODELAY comes from the listening socket
        if (engine.stopping) {
            Close();
            return;
        }
        state = State::kReading;
        Arm(engine.options.requestDeadline);
        // The listening socket defers a connection until its first bytes are there, so
        // they are read at once.
        ReadAvailable();
    }

    // The server stops: a delayed reply goes out now, a reply being sent may finish
    // (briefly), everything else closes.
    void OnStop() {
        keepAlive = false;
        if (state == State::kDelaying) {
            timer.cancel();
        } else if (state == State::kSending) {
            Arm(std::min(engine.options.sendTimeout, std::chrono::milliseconds(1000)));
        } else {
            Close();
        }
    }

  private:
    enum class State { kReading, kIdle, kDelaying, kSending, kLingering, kClosed };

    // "http://host:port" of the connection's local end: where "init" points the client.
    const std::string& BaseUrl() {
        if (baseUrl.empty()) {
            error_code ec;
            const tcp::endpoint local = socket.local_endpoint(ec);
            if (!ec) {
                baseUrl =
                    "http://" + HostText(local.address()) + ":" + std::to_string(local.port());
            }
        }
        return baseUrl;
    }

    // Reads what has arrived and goes on with it; when nothing more is there, waits.
    void ReadAvailable() {
        thread_local char scratch[16 * 1024];
        for (int round = 0;; ++round) {
            if (round == 4) {
                // Other connections get their turn; this one goes on after them.
                asio::post(socket.get_executor(),
                           [self = shared_from_this()] { self->ReadAvailable(); });
                return;
            }
            error_code ec;
            const size_t n = socket.read_some(asio::buffer(scratch), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                WaitReadable();
                return;
            }
            if (ec || n == 0) {
                Close();
                return;
            }
            if (!Take(scratch, n)) return;
        }
    }

    // Waits until bytes arrive, holding no buffer meanwhile; they are read then. (A
    // read started at once would mostly find nothing yet and cost a call for nothing.)
    void WaitReadable() {
        if (waitingToRead) return;
        waitingToRead = true;
        socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
            self->waitingToRead = false;
            if (self->state == State::kClosed) return;
            if (ec) {
                self->Close();
                return;
            }
            self->ReadAvailable();
        });
    }

    // Bytes read: dropped after a refusal (a 408 is refused while a read waits), else
    // parsed; true when more are wanted.
    bool Take(const char* data, size_t n) {
        if (state == State::kLingering || refused)
            return true;  // what a refused client still sends
        if (state == State::kClosed) return false;
        if (state == State::kIdle) {
            // The first bytes of the next request: from now on it has a deadline.
            state = State::kReading;
            Arm(engine.options.requestDeadline);
        }
        input.append(data, n);
        return Parse();
    }

    // Feeds the bytes read so far to the parser and answers a complete request; true
    // when the request needs more bytes.
    bool Parse() {
        if (!parser) parser.emplace(engine.limits);
        size_t used = 0;
        error_code ec;
        while (used < input.size() && !parser->is_done()) {
            const bool headerWasDone = parser->is_header_done();
            const size_t n =
                parser->put(asio::buffer(input.data() + used, input.size() - used), ec);
            used += n;
            if (ec == http::error::need_more) {
                ec = {};
                break;
            }
            if (ec) break;
            if (!headerWasDone && parser->is_header_done() && parser->ExpectsContinue() &&
                !parser->is_done()) {
                SendInterim("HTTP/1.1 100 Continue\r\n\r\n");
            }
            if (n == 0) break;
        }
        input.erase(0, used);
        if (ec) {
            const int status = ec == http::error::header_limit     ? 431
                               : ec == http::error::body_limit     ? 413
                               : parser && parser->UnknownCoding() ? 501
                                                                   : 400;
            Refuse(status);
            return false;
        }
        if (parser->is_done()) {
            Answer();
            return false;
        }
        return true;
    }

    void Answer() {
        keepAlive = keepAlive && parser->keep_alive() && !engine.stopping;
        const http::verb method = parser->Method();
        head = method == http::verb::head;
        HttpRequest request;
        request.method = method == http::verb::get       ? HttpRequest::Method::kGet
                         : head                          ? HttpRequest::Method::kHead
                         : method == http::verb::post    ? HttpRequest::Method::kPost
                         : method == http::verb::unknown ? HttpRequest::Method::kUnknown
                                                         : HttpRequest::Method::kOther;
        request.target = parser->Target();
        request.contentType = parser->ContentType();
        request.body = parser->Body();
        request.baseUrl = BaseUrl();
        request.fallbackPort = port.fallback;
        reply = engine.service.Answer(request);
        Shape(parser->Range());
        parser.reset();
        if (reply.delayMs > 0) {
            state = State::kDelaying;
            Arm(std::chrono::milliseconds(reply.delayMs));
            return;
        }
        Send();
    }

    // Fixes the bytes to send and the header block: a file reply serves the range asked for.
    void Shape(const std::string& rangeHeader) {
        extraHeaders.clear();
        bytes = reply.file ? std::string_view(*reply.file) : std::string_view(reply.body);
        if (!reply.file || reply.status != 200) return;
        extraHeaders = "Accept-Ranges: bytes\r\n";
        if (rangeHeader.empty()) return;
        const ByteRange range = ByteRange::Parse(rangeHeader, bytes.size());
        const std::string size = std::to_string(bytes.size());
        if (range.kind == ByteRange::Kind::kPart) {
            reply.status = 206;
            extraHeaders += "Content-Range: bytes " + std::to_string(range.first) + "-" +
                            std::to_string(range.last) + "/" + size + "\r\n";
            bytes = bytes.substr(range.first, range.last - range.first + 1);
        } else if (range.kind == ByteRange::Kind::kUnsatisfiable) {
            const std::string unsatisfied = "Content-Range: bytes */" + size + "\r\n";
            reply = AppService::HttpRefusal(416);
            bytes = reply.body;
            extraHeaders = unsatisfied;
        }
    }

    // A refusal the HTTP layer makes itself; the connection closes after it.
    void Refuse(int status) {
        refused = true;
        parser.reset();
        input.clear();
        keepAlive = false;
        head = false;
        reply = AppService::HttpRefusal(status);
        Shape("");
        Send();
    }

    void Send() {
        const auto status = static_cast<http::status>(reply.status);
        header = "HTTP/1.1 " + std::to_string(reply.status) + " ";
        const auto reason = http::obsolete_reason(status);
        header.append(reason.data(), reason.size());
        header += "\r\nContent-Type: " + reply.contentType +
                  "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n" + extraHeaders;
        header += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        state = State::kSending;
        Arm(engine.stopping ? std::chrono::milliseconds(1000) : engine.options.sendTimeout);
        std::vector<asio::const_buffer> buffers{asio::buffer(header)};
        if (!head && !bytes.empty()) buffers.push_back(asio::buffer(bytes.data(), bytes.size()));
        asio::async_write(socket, buffers,
                          [self = shared_from_this()](error_code ec, size_t) { self->OnSent(ec); });
    }

    void OnSent(error_code ec) {
        if (state == State::kClosed) return;
        reply = HttpReply();
        bytes = {};
        if (ec) {
            Close();
            return;
        }
        if (!keepAlive) {
            // After a whole request and nothing more, the connection ends plainly; a
            // refused request may still be arriving, and the end waits for it.
            if (refused || !input.empty()) {
                Linger();
            } else {
                Close();
            }
            return;
        }
        state = State::kIdle;
        if (input.capacity() > 4096 && input.empty()) std::string().swap(input);
        if (!input.empty()) {
            // A pipelined request is already here.
            state = State::kReading;
            Arm(engine.options.requestDeadline);
            if (Parse()) WaitReadable();
            return;
        }
        Arm(engine.options.keepAliveTimeout);
        WaitReadable();
    }

    // Ends a connection that may still have unread bytes on its way: closing at once
    // would reset it and could destroy the reply before the client has read it. The
    // sending side is shut, and what still arrives is dropped for a short while.
    void Linger() {
        state = State::kLingering;
        input.clear();
        std::string().swap(input);
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        Arm(std::chrono::milliseconds(engine.stopping ? 100 : 2000));
        WaitReadable();
    }

    // A short reply sent in the middle of a request (100 Continue): the socket's
    // buffer is empty then, so it goes at once or not at all.
    void SendInterim(std::string_view text) {
        error_code ignored;
        socket.write_some(asio::buffer(text.data(), text.size()), ignored);
    }

    // Sets the one deadline that applies now. The timer is set again only when the new
    // deadline is earlier than it; a later one is looked at when the timer fires, so a
    // busy kept-alive connection touches its timer about once per request deadline,
    // not three times per request.
    void Arm(std::chrono::milliseconds duration) {
        deadline = asio::steady_timer::clock_type::now() + duration;
        if (timerSet && timer.expiry() <= deadline) return;
        SetTimer();
    }

    void SetTimer() {
        const uint64_t generation = ++timerGeneration;
        timerSet = true;
        timer.expires_at(deadline);
        timer.async_wait([self = shared_from_this(), generation](error_code ec) {
            if (generation != self->timerGeneration) return;
            self->timerSet = false;
            self->OnTimer(ec);
        });
    }

    void OnTimer(error_code ec) {
        if (state == State::kClosed) return;
        const bool stopping = ec == asio::error::operation_aborted;
        if (!stopping && asio::steady_timer::clock_type::now() < deadline) {
            SetTimer();
            return;
        }
        if (state == State::kDelaying) {
            Send();  // the fault's delay is over, or the server stops
            return;
        }
        if (stopping || ec) return;
        if (state == State::kReading && (parser || !input.empty())) {
            // Sent whole, then the connection lingers like after any other refusal.
            Refuse(408);
            return;
        }
        Close();
    }

    void Close() {
        if (state == State::kClosed) return;
        state = State::kClosed;
        error_code ignored;
        socket.close(ignored);
        timer.cancel();
        parser.reset();
        --engine.open;
        engine.Ended();
        worker.live.erase(shared_from_this());
    }

    Engine& engine;
    Worker& worker;
    Port& port;
    tcp::socket socket;
    asio::steady_timer timer;
    uint64_t timerGeneration = 0;
    bool timerSet = false;
    asio::steady_timer::time_point deadline;
    State state = State::kReading;
    bool waitingToRead = false;
    bool keepAlive = true;
    bool refused = false;
    bool head = false;
    std::string baseUrl;
    std::string input;  // bytes read and not yet parsed
    std::optional<HttpRequestParser> parser;
    HttpReply reply;
    std::string_view bytes;  // what of the reply's body goes out
    std::string extraHeaders;
    std::string header;
};

void AppServer::Engine::Stop() {
    if (stopping.exchange(true)) return;
    if (idleTimer) {
        asio::post(workers.front()->io, [this] { idleTimer->cancel(); });
    }
    for (auto& worker : workers) {
        asio::post(worker->io, [w = worker.get()] {
            for (const auto& listener : w->listeners) {
                error_code ignored;
                listener->acceptor.close(ignored);
                listener->retry.cancel();
            }
            const std::vector<std::shared_ptr<Connection>> open(w->live.begin(), w->live.end());
            for (const auto& connection : open) connection->OnStop();
        });
        worker->guard.reset();
    }
    for (auto& worker : workers) {
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void AppServer::Engine::Accept(Worker& worker, Listener& listener) {
    listener.acceptor.async_accept([this, &worker, &listener](error_code ec, tcp::socket socket) {
        if (stopping || !listener.acceptor.is_open()) return;
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            // Nothing to accept after all (another thread took the connection of a passed
            // socket they share): wait for the next.
            Accept(worker, listener);
            return;
        }
        if (ec) {
            // Out of files or a like shortage: let it ease instead of spinning.
            listener.retry.expires_after(std::chrono::milliseconds(50));
            listener.retry.async_wait([this, &worker, &listener](error_code waited) {
                if (!waited && !stopping) Accept(worker, listener);
            });
            return;
        }
        if (open.load() >= maxConnections) {
            socket.close(ec);
        } else {
            ++open;
            std::make_shared<Connection>(*this, worker, listener.port, std::move(socket))->Start();
        }
        Accept(worker, listener);
    });
}

int RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 20);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

AppServer::AppServer(AppService& service, ListenOptions options)
    : service(service), options(std::move(options)) {}

AppServer::~AppServer() {
    Stop();
}

bool AppServer::Start(std::string* error) {
    engine = std::make_unique<Engine>(service, options);
    mainPort = engine->Bind(0, options.address, options.mainPort, options.mainSocket);
    if (mainPort < 0) {
        *error = "cannot listen on " + options.address + " port " +
                 std::to_string(options.mainPort) + " (main)";
        engine.reset();
        return false;
    }
    fallbackPort = engine->Bind(1, options.address, options.fallbackPort, options.fallbackSocket);
    if (fallbackPort < 0) {
        *error = "cannot listen on " + options.address + " port " +
                 std::to_string(options.fallbackPort) + " (fallback)";
        engine.reset();
        return false;
    }
    engine->Run();
    return true;
}

void AppServer::Stop() {
    if (engine) engine->Stop();
}

int AppServer::OpenConnections() const {
    return engine ? engine->Open() : 0;
}

std::string AppServer::HostPort(int port) const {
    const std::string& host = options.address;
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(port);
}

std::string AppServer::MainUrl() const {
    return "http://" + HostPort(mainPort) + AppService::kMainInitPath;
}

std::string AppServer::FallbackUrl() const {
    return "http://" + HostPort(fallbackPort) + AppService::kFallbackInitPath;
}

}  // namespace veltra
