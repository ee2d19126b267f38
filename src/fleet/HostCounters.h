#pragma once

#include <cstdint>
#include <string>

#include "base/ResourceModel.h"
#include "monitor/CounterPaths.h"
#include "monitor/CounterSet.h"
#include "platform/perf/Source.h"

namespace velkaro::fleet {

// The counters fleet mode reads on one host, in one query: the uptime, the processor
// "_Total", processes, threads, memory, the disks' "_Total" and the host's first network
// interface (the one the main window starts with). No Top 10: a fleet host is spared the
// per-process counters.
class HostCounters {
public:
    explicit HostCounters(perf::Source& source) : source_(source), paths_(source) {}
    ~HostCounters() { close(); }
    HostCounters(const HostCounters&) = delete;
    HostCounters& operator=(const HostCounters&) = delete;

    // Connects and builds the query; kSuccess, or the status that stopped it (nothing is
    // left open then).
    perf::Status open(const std::string& address);
    void close();
    [[nodiscard]] bool isOpen() const { return set_.open; }

    // One collection (one fetch from the host); a failure means the host is lost.
    perf::Status collect();
    // The values between the last two collections; false when the processor load cannot be
    // read, which is how a lost host shows itself.
    bool read(ResourceSample& out, std::int64_t& uptimeSeconds);

private:
    perf::Source& source_;
    CounterPaths paths_;
    CounterSet set_;
};

}  // namespace velkaro::fleet
