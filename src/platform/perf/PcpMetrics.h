#pragma once

#include <string>
#include <vector>

#include "platform/perf/CounterKinds.h"

namespace velkaro::perf::pcp {

// The unit a metric's values are converted to before they are summed.
enum class Unit { Count, Bytes, Millis, Seconds };

// One PCP metric of a counter's formula, added (or subtracted) with the others.
struct Term {
    std::string metric;
    Unit unit = Unit::Count;
    int sign = 1;
};

// What a counter's reading is measured against.
enum class Base {
    Time,            // the fetch's time stamp (per-second forms)
    TimeMillis,      // the time stamp in ms (a process's processor time)
    DiskTimeMillis,  // the time stamp in ms times the disks it covers (disk busy time)
    Terms,           // the sum of `base` terms (processor time, swap in use)
};

// How a counter of one quantity is read through PCP. `total` selects the "_Total" form.
struct Plan {
    std::vector<Term> value;
    std::vector<Term> base;
    Base baseKind = Base::Time;
    bool ratio = false;  // value = value * 100 / base of the same fetch (swap in use)
    // The metrics are per instance ("cpu0", "vda", "eth0", a pid); the instance is picked
    // by name except for processes, which are picked by pid.
    bool perInstance = false;
};

Plan planFor(Quantity q, bool total);

// The instance domain a per-instance object's instances come from, named by one of its
// metrics.
std::string instanceMetricOf(Quantity q);

// Every metric a counter, an instance list or the host's facts may read, each once: looked up
// together when a host is connected, so that adding counters asks the host nothing more.
const std::vector<std::string>& everyMetricName();

}  // namespace velkaro::perf::pcp
