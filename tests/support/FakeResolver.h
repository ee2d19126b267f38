#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/net/Resolver.h"
#include "platform/registry/RegistryValue.h"

namespace velkaro::net {

// A resolver for tests: names map to addresses without any name service. Dotted addresses
// resolve to themselves, as the system resolver does; names compare without regard to case.
class FakeResolver : public Resolver {
public:
    // `name` resolves to `ipv4`; the first name added for an address is its reverse name.
    void add(const std::string& name, const std::string& ipv4);
    // How many look-ups were made (either direction).
    [[nodiscard]] int lookups() const;

    std::optional<std::string> resolve(const std::string& host) override;
    std::optional<std::string> reverse(const std::string& ipv4) override;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::string, CaseInsensitiveLess> addresses_;
    std::map<std::string, std::string> names_;
    int lookups_ = 0;
};

// True for a dotted IPv4 address of four decimal parts, each 0 to 255.
bool isDottedIpv4(const std::string& text);

}  // namespace velkaro::net
