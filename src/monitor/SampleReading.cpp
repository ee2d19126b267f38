/*
 * Formats counters from a collection already made; the processor load is read before everything
 * but the uptime, so when it fails the sample's remaining fields keep the caller's values.
 */
#include "monitor/SampleReading.h"

namespace velkaro {

perf::Status readResourceSample(perf::Source& source, const CounterSet& c, ResourceSample& s,
                                std::int64_t& uptimeSeconds) {
    const auto readOrZero = [&source](perf::CounterHandle handle) {
        std::int64_t value = 0;
        return source.formattedLarge(handle, value) == perf::kSuccess ? value : 0;
    };
    uptimeSeconds = readOrZero(c.uptime);
    const perf::Status cpu = source.formattedLarge(c.cpuLoad, s.cpuLoad);
    if (cpu != perf::kSuccess) {
        return cpu;
    }
    // With the flag set, a count that does not read gives 1, not 0.
    s.processes = readOrZero(c.processes) + (c.processesFromObjects ? 1 : 0);
    s.threads = readOrZero(c.threads);
    // Integer division drops the fraction: 1572864 bytes give 1 MB.
    s.memUsed = readOrZero(c.memUsed) / 1048576;
    s.memPages = readOrZero(c.memPages);
    s.memPagefile = readOrZero(c.memPagefile);
    s.diskReadRate = readOrZero(c.diskReadRate) / 1024;
    s.diskWriteRate = readOrZero(c.diskWriteRate) / 1024;
    s.diskReadBusy = readOrZero(c.diskReadBusy);
    s.diskWriteBusy = readOrZero(c.diskWriteBusy);
    // Without a network both fields keep what the caller passed in.
    if (c.hasNetwork) {
        s.netReceive = readOrZero(c.netReceive) / 1024;
        s.netSend = readOrZero(c.netSend) / 1024;
    }
    return perf::kSuccess;
}

}  // namespace velkaro
