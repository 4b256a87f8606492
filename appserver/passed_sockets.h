// The listening sockets a service manager (systemd's socket activation) hands the
// server, matched to the two endpoints by the address and port each is bound to.
#pragma once

#include <string>
#include <vector>

namespace veltra {

struct ListenOptions;

struct PassedSocket {
    int fd = -1;
    std::string address;  // numeric, as bound ("127.0.0.1", "::1")
    int port = 0;
};

struct PassedSockets {
    bool ok = true;
    std::vector<PassedSocket> sockets;  // empty when none were passed
    std::string error;                  // when !ok: which descriptor is unusable
};

// Takes the sockets passed to this process (LISTEN_FDS and LISTEN_PID naming it) and
// unsets those variables, so that nothing the server starts sees them. Fails on a
// passed descriptor that is not a listening TCP socket.
PassedSockets TakePassedSockets();

// Gives each passed socket to the endpoint bound to the same address and port
// (options.address with options.mainPort or options.fallbackPort): sets
// options.mainSocket or options.fallbackSocket. An endpoint without one is bound by
// the server as when started by hand. False (error says which) when a passed socket
// fits neither endpoint, or two fit the same one.
bool AssignPassedSockets(const std::vector<PassedSocket>& sockets, ListenOptions& options,
                         std::string* error);

}  // namespace veltra
