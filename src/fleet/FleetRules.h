#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rules/RuleCondition.h"
#include "rules/RuleEntry.h"

namespace velkaro {

class RuleStore;
namespace net {
class Resolver;
}

namespace fleet {

// The rules as fleet mode reads them: the whole list with its effective triggers, up to the
// first rule without a host, read once per reload and then shared, unchanged, by every
// host. A name a rule gives is looked up once per reload, not once per host and sample.
struct RuleList {
    std::uint64_t generation = 0;
    std::vector<RuleEntry> rules;
    std::vector<std::string> hostTexts;  // a range as listed, a name by its address
};

class FleetRules {
public:
    FleetRules(const RuleStore& store, net::Resolver& resolver)
        : store_(store), resolver_(resolver) {}

    void requestReload() { reloadRequested_.store(true); }
    // The list in force, read again first when a reload was asked for.
    std::shared_ptr<const RuleList> current();

private:
    const RuleStore& store_;
    net::Resolver& resolver_;
    std::atomic<bool> reloadRequested_{true};
    std::mutex mutex_;
    std::shared_ptr<const RuleList> list_;
    std::uint64_t generation_ = 0;
};

// One host's own copies of the rules that match it: each (rule, host) pair keeps its exceed
// time. Touched only by the worker running the host's step.
class HostRules {
public:
    struct Outcome {
        bool anyAbove = false;         // a matching rule saw a resource above its trigger
        std::vector<RuleEntry> fired;  // rules that fired now, with their fired values
        bool anyMatch = false;         // some rule matches the host
    };

    // Checks `values` against every rule of `list` that matches `address`. A new list (or a
    // new address) starts every exceed time at `now`.
    Outcome check(const RuleList& list, const std::string& address, const RuleValues& values,
                  std::int64_t now, net::Resolver& resolver);
    // The exceed times start again (the host was lost: its old values say nothing now).
    void restart(std::int64_t now);

private:
    void adopt(const RuleList& list, const std::string& address, std::int64_t now,
               net::Resolver& resolver);

    std::uint64_t generation_ = 0;
    std::string address_;
    std::vector<RuleEntry> rules_;  // the matching ones
};

}  // namespace fleet
}  // namespace velkaro
