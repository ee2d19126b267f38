#pragma once

#include <optional>
#include <string>

namespace velkaro::net {

// Name and address look-ups, IPv4 only.
class Resolver {
public:
    virtual ~Resolver() = default;
    // The first IPv4 address of `host` in dotted form; an address given in dotted form is
    // returned as it is. Nothing when the name cannot be resolved.
    virtual std::optional<std::string> resolve(const std::string& host) = 0;
    // The name of a dotted IPv4 address, or nothing when the resolver knows none.
    virtual std::optional<std::string> reverse(const std::string& ipv4) = 0;
};

// The system's resolver (getaddrinfo / getnameinfo): /etc/hosts, DNS, mDNS, whatever the
// name service switch is set up to ask. "localhost" is always 127.0.0.1.
class SystemResolver : public Resolver {
public:
    std::optional<std::string> resolve(const std::string& host) override;
    std::optional<std::string> reverse(const std::string& ipv4) override;
};

}  // namespace velkaro::net
