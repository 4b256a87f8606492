// sd_listen_fds from libsystemd, and the match of each socket to an endpoint.
#include "appserver/passed_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <systemd/sd-daemon.h>

#include <cstring>

#include "appserver/app_server.h"

namespace veltra {
namespace {

// The numeric form of an address text, so that "127.0.0.1" and a passed socket's
// bound address compare as addresses; the text itself when it is no address.
std::string Canonical(const std::string& text) {
    // Each parse is tried in turn, IPv4 then IPv6, and printed back by inet_ntop, so
    // "0:0:0:0:0:0:0:1" becomes "::1", the same text TakePassedSockets makes from a bound address.
    in6_addr v6{};
    in_addr v4{};
    char out[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : text;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return inet_ntop(AF_INET6, &v6, out, sizeof out) ? out : text;
    }
    // Text that parses as neither family, such as a host name, is compared only as exact text, so
    // it can match no passed socket's numeric address.
    return text;
}

}  // namespace

PassedSockets TakePassedSockets() {
    PassedSockets result;
    // The nonzero argument has sd_listen_fds unset the listen variables; zero descriptors runs the
    // loop zero times and leaves ok true with no sockets, while a negative count is minus an errno
    // value.
    const int count = sd_listen_fds(1);
    if (count < 0) {
        result.ok = false;
        result.error = std::string("cannot take the passed sockets: ") + std::strerror(-count);
        return result;
    }
    // Passed descriptors are consecutive from SD_LISTEN_FDS_START, so a count of 2 covers that
    // number and the next.
    for (int fd = SD_LISTEN_FDS_START; fd < SD_LISTEN_FDS_START + count; ++fd) {
        sockaddr_storage bound{};
        socklen_t size = sizeof bound;
        // AF_UNSPEC with listening 1 and port 0 accepts an IPv4 or IPv6 stream socket that is
        // listening, on any port; the first descriptor that fails ends the whole call.
        if (sd_is_socket_inet(fd, AF_UNSPEC, SOCK_STREAM, 1, 0) <= 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
            result.ok = false;
            result.error =
                "passed descriptor " + std::to_string(fd) + " is not a listening TCP socket";
            return result;
        }
        PassedSocket socket;
        socket.fd = fd;
        char text[INET6_ADDRSTRLEN] = {};
        // sd_is_socket_inet only lets the two internet families through, so anything not IPv4 here
        // is read as IPv6.
        if (bound.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&bound);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            socket.port = ntohs(v4->sin_port);
        } else {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&bound);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            socket.port = ntohs(v6->sin6_port);
        }
        socket.address = text;
        result.sockets.push_back(socket);
    }
    return result;
}

bool AssignPassedSockets(const std::vector<PassedSocket>& sockets, ListenOptions& options,
                         std::string* error) {
    const std::string address = Canonical(options.address);
    for (const PassedSocket& socket : sockets) {
        const bool here = Canonical(socket.address) == address;
        int* slot = nullptr;
        // The main port is tried first, so if both ports are equal, two sockets on that endpoint
        // fail as a duplicate of the main slot.
        if (here && socket.port == options.mainPort) {
            slot = &options.mainSocket;
        } else if (here && socket.port == options.fallbackPort) {
            slot = &options.fallbackSocket;
        }
        const std::string named = socket.address + ":" + std::to_string(socket.port);
        if (slot == nullptr) {
            *error = "the passed socket " + named + " is neither the main endpoint " +
                     options.address + ":" + std::to_string(options.mainPort) +
                     " nor the fallback " + options.address + ":" +
                     std::to_string(options.fallbackPort);
            return false;
        }
        // A slot counts as taken when it is not negative, so both sockets in options must be
        // negative before the call.
        if (*slot >= 0) {
            *error = "two passed sockets for " + named;
            return false;
        }
        *slot = socket.fd;
    }
    // An empty list leaves options unchanged and returns true.
    return true;
}

}  // namespace veltra
