/*
 * Answers name look-ups from two maps, one for each direction, under one lock. Adding a name fills
 * both; each look-up is counted, then answered from the map or with nullopt.
 */
#include "support/FakeResolver.h"

#include <arpa/inet.h>

namespace velkaro::net {

bool isDottedIpv4(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

void FakeResolver::add(const std::string& name, const std::string& ipv4) {
    std::lock_guard g(lock_);
    addresses_[name] = ipv4;
    names_.try_emplace(ipv4, name);
}

int FakeResolver::lookups() const {
    std::lock_guard g(lock_);
    return lookups_;
}

std::optional<std::string> FakeResolver::resolve(const std::string& host) {
    std::lock_guard g(lock_);
    // Counted before the answer is known, so failures and dotted addresses count too.
    ++lookups_;
    if (isDottedIpv4(host)) return host;
    auto it = addresses_.find(host);
    if (it == addresses_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FakeResolver::reverse(const std::string& ipv4) {
    std::lock_guard g(lock_);
    ++lookups_;
    auto it = names_.find(ipv4);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

}  // namespace velkaro::net
