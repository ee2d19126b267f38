/*
 * Adds one counter per process and metric to a query that the caller owns, and after the caller's
 * collections turns the values into a list of the heaviest processes for each metric. read() gives
 * figures only after a successful add() and releases the counters at its end, so each reading
 * needs an add() of its own. The query must stay open until then.
 */
#include "monitor/CulpritCounters.h"

#include <algorithm>

#include "monitor/CounterPaths.h"
#include "platform/perf/CounterNames.h"

namespace velkaro {

bool CulpritCounters::add(perf::QueryHandle query, const std::string& machine,
                          const std::vector<std::string>& processes,
                          const std::vector<CulpritMetric>& metrics) {
    release();
    // One path builder per metric, at the same position as in `metrics`, so names are looked up
    // per metric and not per process: 200 processes and 3 metrics make 600 counters from 3
    // builders.
    std::vector<CounterPaths::ForInstances> paths;
    paths.reserve(metrics.size());
    for (CulpritMetric metric : metrics) {
        paths.push_back(paths_.forInstances(machine, perf::index::Process, counterIndexOf(metric)));
    }
    for (std::size_t p = 0; p < processes.size(); ++p) {
        for (std::size_t m = 0; m < metrics.size(); ++m) {
            const CulpritMetric metric = metrics[m];
            perf::CounterHandle handle = 0;
            // All or nothing: a single refused counter takes back those already added, so read()
            // has no partial set to work on.
            if (paths[m].add(query, processes[p], handle) != perf::kSuccess) {
                release();
                return false;
            }
            // `p` is kept as an index into processes_, which is set below from the same list, so
            // that read() can find the name.
            counters_.push_back({p, metric, handle});
        }
    }
    processes_ = processes;
    metrics_ = metrics;
    added_ = true;
    return true;
}

ProcessReadings CulpritCounters::read() {
    ProcessReadings readings;
    if (!added_) {
        return readings;
    }
    readings.read = true;
    // An empty process list lets add() succeed without any counter; it is reported as refused
    // while `read` is still true.
    readings.refused = processes_.empty();
    for (CulpritMetric metric : metrics_) {
        std::vector<ProcessFigure> all;
        for (const Counter& c : counters_) {
            if (c.metric != metric) {
                continue;
            }
            // A process that ended between the listing and the collection counts as 0.
            std::int64_t raw = 0;
            if (source_.formattedLarge(c.handle, raw) != perf::kSuccess) {
                raw = 0;
            }
            all.push_back({processes_[c.process], scaledValue(metric, raw)});
        }
        // The metric's value is the slot in the result, and at() throws for a value out of range
        // instead of writing past the end.
        readings.heaviest.at(static_cast<std::size_t>(metric)) = heaviest(std::move(all));
    }
    release();
    return readings;
}

void CulpritCounters::release() {
    // Handles are removed from the source before they are forgotten. With nothing added the loop
    // does nothing, so add() can call this unconditionally.
    for (const Counter& c : counters_) {
        source_.removeCounter(c.handle);
    }
    counters_.clear();
    processes_.clear();
    metrics_.clear();
    added_ = false;
}

}  // namespace velkaro
