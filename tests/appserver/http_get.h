// Plain HTTP to a running local server in the process tests: the host and port of its
// address, and a GET's body.
#pragma once

#include <httplib.h>

#include <string>
#include <utility>

namespace veltra::test {

// "host", port of an "http://host:port..." address.
inline std::pair<std::string, int> HostPort(const std::string& base) {
    const std::string rest = base.substr(std::string("http://").size());
    const size_t colon = rest.rfind(':');
    return {rest.substr(0, colon), std::stoi(rest.substr(colon + 1))};
}

// The body of GET path, or "<no reply>".
inline std::string Get(const std::string& base, const std::string& path) {
    const auto [host, port] = HostPort(base);
    httplib::Client client(host, port);
    const httplib::Result result = client.Get(path.c_str());
    return result ? result->body : "<no reply>";
}

}  // namespace veltra::test
