/*
 * Chooses the per-process figure that explains a busy resource and ranks processes by it.
 * culpritMetricFor maps a resource group to a metric, and the counter index, scaling and unit all
 * follow from that metric. culpritsFrom uses the same mapping to pick one list out of a sample's
 * readings for a notice.
 */
#include "monitor/Culprits.h"

#include <algorithm>

#include "platform/perf/CounterNames.h"

namespace velkaro {

CulpritMetric culpritMetricFor(ResourceGroup group) {
    switch (group) {
        case ResourceGroup::Memory:
            return CulpritMetric::WorkingSet;
        case ResourceGroup::Disk:
            return CulpritMetric::IoBytes;
        case ResourceGroup::Cpu:
        case ResourceGroup::Network:
            break;
    }
    return CulpritMetric::CpuPercent;
}

std::uint32_t counterIndexOf(CulpritMetric metric) {
    namespace ix = perf::index;
    switch (metric) {
        case CulpritMetric::WorkingSet:
            return ix::WorkingSet;
        case CulpritMetric::IoBytes:
            return ix::IoDataBytesPerSec;
        case CulpritMetric::CpuPercent:
            break;
    }
    return ix::ProcessorTime;
}

// Integer division drops the remainder: 1536 bytes show as 1 kB and 1023 as 0. Percentages pass
// through unchanged.
std::int64_t scaledValue(CulpritMetric metric, std::int64_t raw) {
    return metric == CulpritMetric::CpuPercent ? raw : raw / 1024;
}

const char* unitOf(CulpritMetric metric) {
    switch (metric) {
        case CulpritMetric::WorkingSet:
            return "kB";
        case CulpritMetric::IoBytes:
            return "kB/s";
        case CulpritMetric::CpuPercent:
            break;
    }
    return "%";
}

std::vector<ProcessFigure> heaviest(std::vector<ProcessFigure> all, std::size_t count) {
    std::stable_sort(all.begin(), all.end(), [](const ProcessFigure& a, const ProcessFigure& b) {
        return a.value > b.value;
    });
    // Without this test, resize would pad a shorter list with empty figures.
    if (all.size() > count) {
        all.resize(count);
    }
    return all;
}

Culprits culpritsFrom(const ProcessReadings& readings, ResourceGroup group) {
    Culprits c;
    c.metric = culpritMetricFor(group);
    // `read` is tested first, so `refused` counts only once a sample has read processes. Only a
    // Listed result carries processes.
    if (!readings.read) {
        c.origin = Culprits::Origin::Pending;
    } else if (readings.refused) {
        c.origin = Culprits::Origin::Refused;
    } else {
        c.origin = Culprits::Origin::Listed;
        c.processes = readings.of(c.metric);
    }
    return c;
}

}  // namespace velkaro
