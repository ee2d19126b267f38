/*
 * Takes a one-off reading of a single metric for the processes of a host and returns the heaviest
 * ones. It lists the process instances, drops the aggregates, and lets CulpritCounters add and
 * read the counters on a query opened for this call alone. The origin tells the outcome: Refused
 * when no processes could be listed, Listed when figures were read, and its initial value when a
 * later step failed or a stop came.
 */
#include "monitor/CulpritCollector.h"

#include <chrono>
#include <vector>

#include "monitor/CounterPaths.h"
#include "monitor/CulpritCounters.h"
#include "platform/perf/CounterNames.h"
#include "platform/perf/Source.h"
#include "platform/time/Clock.h"

namespace velkaro {

// Looks for the words anywhere in the name and respects case, so "_Total" and "Idle" match but
// "idle" does not.
bool isAggregateProcess(const std::string& name) {
    return name.find("Total") != std::string::npos || name.find("Idle") != std::string::npos;
}

Culprits CulpritCollector::collect(const std::string& machine, CulpritMetric metric,
                                   std::stop_token stop) {
    Culprits result;
    result.metric = metric;
    CounterPaths paths(source_);
    source_.enumObjects(machine);
    std::vector<std::string> listed;
    if (paths.enumInstances(machine, perf::index::Process, listed) != perf::kSuccess) {
        result.origin = Culprits::Origin::Refused;
        return result;
    }
    std::vector<std::string> processes;
    for (const std::string& name : listed) {
        if (!isAggregateProcess(name)) {
            processes.push_back(name);
        }
    }
    if (processes.empty()) {
        result.origin = Culprits::Origin::Refused;
        return result;
    }
    perf::QueryHandle query = 0;
    if (source_.openQuery(query) != perf::kSuccess) {
        return result;
    }
    ProcessReadings readings;
    {
        // The block ends the lifetime of `counters` while the query its handles belong to is still
        // open.
        CulpritCounters counters(source_, paths);
        // The chain ends at the first failure and leaves readings.read false. Rate counters are
        // worked out from the difference between two samples, hence the second collection; a stop
        // during the wait skips it.
        if (counters.add(query, machine, processes, {metric}) &&
            source_.collectQueryData(query) == perf::kSuccess &&
            clock_.sleepFor(std::chrono::seconds(1), stop) && !stop.stop_requested() &&
            source_.collectQueryData(query) == perf::kSuccess) {
            readings = counters.read();
        }
    }
    source_.closeQuery(query);
    if (readings.read) {
        result.origin = Culprits::Origin::Listed;
        result.processes = readings.of(metric);
    }
    return result;
}

}  // namespace velkaro
