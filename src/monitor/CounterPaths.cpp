/*
 * Turns the numeric index of an object or counter into the host's own name and joins the names
 * into a path that is added to a query. Paths without an instance are built in addCounter(); those
 * with one go through ForInstances. A failed name lookup is not reported by itself but shows in
 * the status of the call that uses the empty name.
 */
#include "monitor/CounterPaths.h"

#include <fmt/format.h>

namespace velkaro {

std::string CounterPaths::counterName(const std::string& machine, std::uint32_t index) {
    std::string name;
    if (source_.lookupNameByIndex(machine, index, name) != perf::kSuccess) {
        name.clear();  // an empty name makes the following addition fail, as it should
    }
    return name;
}

perf::Status CounterPaths::enumInstances(const std::string& machine, std::uint32_t objectIndex,
                                         std::vector<std::string>& instances) {
    std::vector<std::string> counters;  // comes with the instances; not used
    const perf::Status s =
        source_.enumObjectItems(machine, counterName(machine, objectIndex), instances, counters);
    return s == perf::PDH_MORE_DATA ? perf::kSuccess : s;
}

perf::Status CounterPaths::addCounter(perf::QueryHandle query, const std::string& machine,
                                      std::uint32_t object, std::uint32_t counter,
                                      const std::optional<std::string>& instance,
                                      perf::CounterHandle& handle) {
    if (instance) {
        return forInstances(machine, object, counter).add(query, *instance, handle);
    }
    // Each pair of backslashes in the literal gives one, so machine "host1", object "System" and
    // counter "Threads" give \\host1\System\Threads.
    const std::string path = fmt::format("\\\\{}\\{}\\{}", machine, counterName(machine, object),
                                         counterName(machine, counter));
    return source_.addCounter(query, path, handle);
}

// Keeps a reference to the source but none to `paths`, so only the source has to outlive this
// object.
CounterPaths::ForInstances::ForInstances(CounterPaths& paths, const std::string& machine,
                                         std::uint32_t object, std::uint32_t counter)
    : source_(paths.source_),
      head_(fmt::format("\\\\{}\\{}(", machine, paths.counterName(machine, object))),
      tail_(fmt::format(")\\{}", paths.counterName(machine, counter))) {}

perf::Status CounterPaths::ForInstances::add(perf::QueryHandle query, const std::string& instance,
                                             perf::CounterHandle& handle) {
    // Reuses the storage of path_ from call to call, which saves allocations when many processes
    // are added but means one object must not be used by two threads at once. Instance "svc#1"
    // between "\\host1\Process(" and ")\Thread Count" gives \\host1\Process(svc#1)\Thread Count.
    path_.assign(head_).append(instance).append(tail_);
    return source_.addCounter(query, path_, handle);
}

}  // namespace velkaro
