/*
 * Reads one host's performance counters through a single query on a borrowed source. open()
 * connects, opens the query and adds the counters; after that, collect() fetches a set of values
 * and read() turns what was fetched into a sample and an uptime. The handles and flags that tie
 * these steps together live in set_, which close() resets, so collecting and reading come after a
 * successful open().
 */
#include "fleet/HostCounters.h"

#include <optional>
#include <vector>

#include "monitor/SampleReading.h"
#include "platform/perf/CounterNames.h"

namespace velkaro::fleet {

namespace ix = perf::index;
using perf::Status;

namespace {
const std::optional<std::string> kNone = std::nullopt;
const std::optional<std::string> kTotal = std::string("_Total");
}  // namespace

Status HostCounters::open(const std::string& address) {
    // Without this, a second open() would overwrite the handle of a query that is still open.
    close();
    Status s = source_.connectMachine(address);
    if (s != perf::kSuccess) {
        return s;
    }
    s = source_.openQuery(set_.query);
    if (s != perf::kSuccess) {
        return s;
    }
    // Set once the query exists and before the first counter is added, so that close() releases it
    // on the failure path below.
    set_.open = true;
    const std::string& a = address;
    CounterSet& c = set_;
    // The uptime decides, as for the main window; the rest is added without checking, a
    // missing counter reading as 0.
    s = paths_.addCounter(c.query, a, ix::System, ix::SystemUpTime, kNone, c.uptime);
    if (s != perf::kSuccess) {
        close();
        return s;
    }
    paths_.addCounter(c.query, a, ix::Processor, ix::ProcessorTime, kTotal, c.cpuLoad);
    // Only the status for a missing counter leads to the second object.
    if (paths_.addCounter(c.query, a, ix::System, ix::Processes, kNone, c.processes) ==
        perf::PDH_CSTATUS_NO_COUNTER) {
        paths_.addCounter(c.query, a, ix::Objects, ix::Processes, kNone, c.processes);
        c.processesFromObjects = true;
    }
    paths_.addCounter(c.query, a, ix::Process, ix::ThreadCount, kTotal, c.threads);
    paths_.addCounter(c.query, a, ix::Memory, ix::CommittedBytes, kNone, c.memUsed);
    paths_.addCounter(c.query, a, ix::Memory, ix::PagesPerSec, kNone, c.memPages);
    paths_.addCounter(c.query, a, ix::PagingFile, ix::PagingFileUsage, kTotal, c.memPagefile);
    paths_.addCounter(c.query, a, ix::PhysicalDisk, ix::DiskReadBytesPerSec, kTotal,
                      c.diskReadRate);
    paths_.addCounter(c.query, a, ix::PhysicalDisk, ix::DiskWriteBytesPerSec, kTotal,
                      c.diskWriteRate);
    paths_.addCounter(c.query, a, ix::PhysicalDisk, ix::DiskReadTime, kTotal, c.diskReadBusy);
    paths_.addCounter(c.query, a, ix::PhysicalDisk, ix::DiskWriteTime, kTotal, c.diskWriteBusy);
    std::vector<std::string> interfaces;
    // A host that lists no interface keeps hasNetwork false, as close() left it.
    if (paths_.enumInstances(a, ix::NetworkInterface, interfaces) == perf::kSuccess &&
        !interfaces.empty()) {
        const std::optional<std::string> first = interfaces.front();
        paths_.addCounter(c.query, a, ix::NetworkInterface, ix::BytesReceivedPerSec, first,
                          c.netReceive);
        paths_.addCounter(c.query, a, ix::NetworkInterface, ix::BytesSentPerSec, first, c.netSend);
        c.hasNetwork = true;
    }
    return perf::kSuccess;
}

void HostCounters::close() {
    if (set_.open) {
        source_.closeQuery(set_.query);
    }
    // Resetting also clears the open flag, so a further close(), such as the destructor's, does
    // not close the query twice.
    set_ = CounterSet{};
}

Status HostCounters::collect() {
    return source_.collectQueryData(set_.query);
}

bool HostCounters::read(ResourceSample& s, std::int64_t& uptimeSeconds) {
    return readResourceSample(source_, set_, s, uptimeSeconds) == perf::kSuccess;
}

}  // namespace velkaro::fleet
