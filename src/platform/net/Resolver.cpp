/*
 * Turns names into dotted IPv4 addresses and back through blocking calls to the system resolver,
 * keeping no state between calls and reporting each failure as an empty optional without a reason.
 */
#include "platform/net/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/text/NoCase.h"

namespace velkaro::net {

std::optional<std::string> SystemResolver::resolve(const std::string& host) {
    if (host.empty()) return std::nullopt;
    // The loopback address, whatever the name service holds (RFC 6761, 6.3): asking it
    // costs every one-off command for this machine about 0.15 ms of reading its files.
    if (equalNoCase(host, "localhost") || equalNoCase(host, "localhost.")) return "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> out;
    for (addrinfo* a = found; a != nullptr && !out; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        sockaddr_in sin{};
        std::memcpy(&sin, a->ai_addr, sizeof sin);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text) != nullptr) out = text;
    }
    freeaddrinfo(found);
    return out;
}

std::optional<std::string> SystemResolver::reverse(const std::string& ipv4) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    // Accepts only dotted text: inet_pton gives 0 for a name such as "localhost", so no look-up is
    // made.
    if (inet_pton(AF_INET, ipv4.c_str(), &sin.sin_addr) != 1) return std::nullopt;
    char name[NI_MAXHOST] = {};
    sockaddr sa{};
    std::memcpy(&sa, &sin, sizeof sin);
    // NI_NAMEREQD makes an address without a name fail; otherwise getnameinfo would hand back the
    // digits as if they were a name.
    if (getnameinfo(&sa, sizeof sin, name, sizeof name, nullptr, 0, NI_NAMEREQD) != 0) {
        return std::nullopt;
    }
    return std::string(name);
}

}  // namespace velkaro::net
