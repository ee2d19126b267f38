#include "monitor/SamplePresenter.h"

#include <fmt/format.h>

#include "monitor/HostInformation.h"

namespace velkaro {

namespace {

std::string number(std::int64_t v) {
    return fmt::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF)));
}

std::string rateAndBusy(std::int64_t rate, std::int64_t busy) {
    return fmt::format("{} ({}%)", number(rate), number(busy));
}

}  // namespace

SamplePresentation buildPresentation(const MonitorSnapshot& snap, bool averages, bool hasNetwork) {
    const ResourceSample& c = snap.current;
    const SampleTotals& t = snap.totals;
    auto value = [&](ResourceKind k) { return averages ? t.average(k) : c.value(k); };
    SamplePresentation p;
    p.uptime = uptimeText(snap.uptime);
    p.cpuLoad = number(value(ResourceKind::CpuLoad));
    p.processes = number(value(ResourceKind::CpuProcess));
    p.threads = number(value(ResourceKind::CpuThread));
    p.memUsed = number(value(ResourceKind::MemUsed));
    p.memPages = number(value(ResourceKind::MemPages));
    p.memPagefile = number(value(ResourceKind::MemPagefile));
    p.diskRead = averages ? rateAndBusy(t.averageDiskReadRate(), t.average(ResourceKind::DiskRead))
                          : rateAndBusy(c.diskReadRate, c.diskReadBusy);
    p.diskWrite = averages
                      ? rateAndBusy(t.averageDiskWriteRate(), t.average(ResourceKind::DiskWrite))
                      : rateAndBusy(c.diskWriteRate, c.diskWriteBusy);
    p.diskTotal = number(value(ResourceKind::DiskTotal));
    p.hasNetwork = hasNetwork;
    if (hasNetwork) {
        p.netReceive = number(value(ResourceKind::NetworkRx));
        p.netSend = number(value(ResourceKind::NetworkTx));
        p.netTotal = number(value(ResourceKind::NetworkTotal));
    }
    return p;
}

}  // namespace velkaro
