/*
 * Turns a snapshot into label texts without touching the state or the view. buildPresentation
 * picks current or averaged values through one lambda and formats them with shownNumber; only the
 * disk read and write labels, which pair a rate with a busy share, choose their sources
 * separately.
 */
#include "monitor/SamplePresenter.h"

#include <fmt/format.h>

#include "monitor/HostInformation.h"

namespace velkaro {

std::string shownNumber(std::int64_t v) {
    // The mask and casts keep the low 32 bits and read them as signed: 2147483647 stays as it is,
    // 2147483648 becomes -2147483648 and 4294967295 becomes -1.
    return fmt::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(v & 0xFFFFFFFF)));
}

namespace {

std::string rateAndBusy(std::int64_t rate, std::int64_t busy) {
    return fmt::format("{} ({}%)", shownNumber(rate), shownNumber(busy));
}

}  // namespace

SamplePresentation buildPresentation(const MonitorSnapshot& snap, bool averages, bool hasNetwork) {
    const ResourceSample& c = snap.current;
    const SampleTotals& t = snap.totals;
    auto value = [&](ResourceKind k) { return averages ? t.average(k) : c.value(k); };
    SamplePresentation p;
    p.uptime = uptimeText(snap.uptime);
    p.cpuLoad = shownNumber(value(ResourceKind::CpuLoad));
    p.processes = shownNumber(value(ResourceKind::CpuProcess));
    p.threads = shownNumber(value(ResourceKind::CpuThread));
    p.memUsed = shownNumber(value(ResourceKind::MemUsed));
    p.memPages = shownNumber(value(ResourceKind::MemPages));
    p.memPagefile = shownNumber(value(ResourceKind::MemPagefile));
    // The average kept under DiskRead is the busy share, so the rate needs its own call; 120 and
    // 35 give "120 (35%)".
    p.diskRead = averages ? rateAndBusy(t.averageDiskReadRate(), t.average(ResourceKind::DiskRead))
                          : rateAndBusy(c.diskReadRate, c.diskReadBusy);
    p.diskWrite = averages
                      ? rateAndBusy(t.averageDiskWriteRate(), t.average(ResourceKind::DiskWrite))
                      : rateAndBusy(c.diskWriteRate, c.diskWriteBusy);
    p.diskTotal = shownNumber(value(ResourceKind::DiskTotal));
    p.hasNetwork = hasNetwork;
    if (hasNetwork) {
        p.netReceive = shownNumber(value(ResourceKind::NetworkRx));
        p.netSend = shownNumber(value(ResourceKind::NetworkTx));
        p.netTotal = shownNumber(value(ResourceKind::NetworkTotal));
    }
    return p;
}

}  // namespace velkaro
