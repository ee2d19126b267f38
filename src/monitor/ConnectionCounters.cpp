/*
 * Guards the counter set in use with one mutex and owns its open query, which install() and
 * close() close before letting go of it. Handles obtained through copy() or query() are therefore
 * usable only until the next install() or close().
 */
#include "monitor/ConnectionCounters.h"

namespace velkaro {

void ConnectionCounters::install(const CounterSet& fresh) {
    std::lock_guard lock(mutex_);
    if (counters_.open) {
        source_.closeQuery(counters_.query);
    }
    counters_ = fresh;
    ++generation_;
}

void ConnectionCounters::change(const std::function<void(CounterSet&)>& change) {
    std::lock_guard lock(mutex_);
    if (counters_.open) {
        // The callback runs with the mutex held, and the mutex is not recursive, so it must not
        // call back into this object.
        change(counters_);
        ++generation_;
    }
}

void ConnectionCounters::close() {
    std::lock_guard lock(mutex_);
    if (counters_.open) {
        source_.closeQuery(counters_.query);
        // Clearing the flag keeps a second close() or a later install() from closing the same
        // query twice.
        counters_.open = false;
    }
}

CounterSet ConnectionCounters::copy() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

perf::QueryHandle ConnectionCounters::query() const {
    std::lock_guard lock(mutex_);
    return counters_.query;
}

bool ConnectionCounters::hasNetwork() const {
    std::lock_guard lock(mutex_);
    return counters_.hasNetwork;
}

}  // namespace velkaro

namespace velkaro {

std::uint64_t ConnectionCounters::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

}  // namespace velkaro
