#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/perf/Source.h"

namespace velkaro {

// The host's own names for the standard object and counter indices, and the counter paths
// formed from them: "\\machine\object\counter" or "\\machine\object(instance)\counter".
// The machine is always the address text.
class CounterPaths {
public:
    explicit CounterPaths(perf::Source& source) : source_(source) {}

    // The host's name for an object or counter index; empty when the host has none.
    std::string counterName(const std::string& machine, std::uint32_t index);
    // The instances of an object; kSuccess (also for PDH_MORE_DATA) or the failing status.
    perf::Status enumInstances(const std::string& machine, std::uint32_t objectIndex,
                               std::vector<std::string>& instances);
    // Adds (object, counter, instance) to `query`; no instance for the first path form.
    perf::Status addCounter(perf::QueryHandle query, const std::string& machine,
                            std::uint32_t object, std::uint32_t counter,
                            const std::optional<std::string>& instance,
                            perf::CounterHandle& handle);

    // One counter of an object for many of its instances (the Top 10 adds one per
    // process): the names are looked up once, and each path is the instance between the
    // same two parts.
    class ForInstances {
    public:
        ForInstances(CounterPaths& paths, const std::string& machine, std::uint32_t object,
                     std::uint32_t counter);
        // Adds the counter for `instance` to `query`, as `addCounter` would.
        perf::Status add(perf::QueryHandle query, const std::string& instance,
                         perf::CounterHandle& handle);

    private:
        perf::Source& source_;
        std::string head_;  // "\\machine\object("
        std::string tail_;  // ")\counter"
        std::string path_;
    };
    ForInstances forInstances(const std::string& machine, std::uint32_t object,
                              std::uint32_t counter) {
        return ForInstances(*this, machine, object, counter);
    }

private:
    perf::Source& source_;
};

}  // namespace velkaro
