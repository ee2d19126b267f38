#pragma once

#include <string>
#include <vector>

#include "monitor/Culprits.h"
#include "platform/perf/Source.h"

namespace velkaro {

class CounterPaths;

// Per-process counters of the culprit metrics on one query: added after the process list
// was read, read after the query's second collection, then removed.
class CulpritCounters {
public:
    CulpritCounters(perf::Source& source, CounterPaths& paths) : source_(source), paths_(paths) {}
    ~CulpritCounters() { release(); }
    CulpritCounters(const CulpritCounters&) = delete;
    CulpritCounters& operator=(const CulpritCounters&) = delete;

    // Adds a counter of each metric for each process; false (and nothing kept) when one
    // cannot be added. An empty list is a host that refuses per-process data.
    bool add(perf::QueryHandle query, const std::string& machine,
             const std::vector<std::string>& processes, const std::vector<CulpritMetric>& metrics);
    // The heaviest five of each metric added; removes the counters.
    ProcessReadings read();
    void release();

private:
    struct Counter {
        std::size_t process;
        CulpritMetric metric;
        perf::CounterHandle handle;
    };

    perf::Source& source_;
    CounterPaths& paths_;
    std::vector<std::string> processes_;
    std::vector<CulpritMetric> metrics_;
    std::vector<Counter> counters_;
    bool added_ = false;
};

}  // namespace velkaro
