#pragma once

#include <stop_token>
#include <string>

#include "monitor/Culprits.h"

namespace velkaro {

class Clock;
namespace perf {
class Source;
}

// Reads the heaviest processes of a host when no sample read them (the Top 10 was off):
// one per-process collection on a query of its own, two collections one second apart.
// Runs on a notice's thread, never on the evaluator's.
class CulpritCollector {
public:
    CulpritCollector(perf::Source& source, Clock& clock) : source_(source), clock_(clock) {}

    // Listed or Refused; None when stopped or when the host failed to answer.
    Culprits collect(const std::string& machine, CulpritMetric metric, std::stop_token stop);

private:
    perf::Source& source_;
    Clock& clock_;
};

// Process instances that stand for no process of their own.
bool isAggregateProcess(const std::string& name);

}  // namespace velkaro
