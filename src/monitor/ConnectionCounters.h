#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "monitor/CounterSet.h"

namespace velkaro {

// The query and counters the sampling loop uses: replaced whole at a hand-over, changed in
// place when the operator picks another instance, read by every sample.
class ConnectionCounters {
public:
    explicit ConnectionCounters(perf::Source& source) : source_(source) {}

    // Closes the query in use (possibly one of a lost connection) and makes `fresh` current.
    void install(const CounterSet& fresh);
    // Runs `change` on the counters in use, under the lock; nothing when no query is open.
    void change(const std::function<void(CounterSet&)>& change);
    // Closes the query in use.
    void close();

    [[nodiscard]] CounterSet copy() const;
    [[nodiscard]] perf::QueryHandle query() const;
    [[nodiscard]] bool hasNetwork() const;
    // Changes with every install and change, so that the sampler sees when a collection was
    // taken of other counters.
    [[nodiscard]] std::uint64_t generation() const;

private:
    perf::Source& source_;
    mutable std::mutex mutex_;
    CounterSet counters_;
    std::uint64_t generation_ = 0;
};

}  // namespace velkaro
