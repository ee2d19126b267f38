#pragma once

#include <cstdint>

#include "base/ResourceModel.h"
#include "monitor/CounterSet.h"
#include "platform/perf/Source.h"

namespace velkaro {

// Reads a collected counter set into the units a sample is shown and checked in (MB, kB/s).
// The processor load is the one value that must read: its status is returned, and a
// failure is how a lost host shows itself. Any other value that does not read counts as 0.
perf::Status readResourceSample(perf::Source& source, const CounterSet& counters,
                                ResourceSample& sample, std::int64_t& uptimeSeconds);

}  // namespace velkaro
