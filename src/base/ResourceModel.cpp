/*
 * Picks the value of a resource out of a sample, sums and averages samples, splits an uptime into
 * parts and maps Top 10 item texts to counter indexes. fieldValue ties each ResourceKind to its
 * fields, and both single samples and average() read through it, so they agree on what a total is
 * made of. For averages the order of calls matters: reset, then for each sample add, read the
 * averages and only then advance the count.
 */
#include "base/ResourceModel.h"

#include <charconv>

#include "platform/perf/CounterNames.h"

namespace velkaro {

namespace {

std::int64_t fieldValue(const ResourceSample& s, ResourceKind kind) {
    switch (kind) {
        case ResourceKind::CpuLoad:
            return s.cpuLoad;
        case ResourceKind::CpuProcess:
            return s.processes;
        case ResourceKind::CpuThread:
            return s.threads;
        case ResourceKind::MemUsed:
            return s.memUsed;
        case ResourceKind::MemPages:
            return s.memPages;
        case ResourceKind::MemPagefile:
            return s.memPagefile;
        case ResourceKind::DiskRead:
            return s.diskReadBusy;
        case ResourceKind::DiskWrite:
            return s.diskWriteBusy;
        case ResourceKind::DiskTotal:
            // This total adds the two transfer rates, while DiskRead and DiskWrite return the busy
            // figures, so it is not the sum of those two resources.
            return s.diskReadRate + s.diskWriteRate;
        case ResourceKind::NetworkRx:
            return s.netReceive;
        case ResourceKind::NetworkTx:
            return s.netSend;
        case ResourceKind::NetworkTotal:
            return s.netReceive + s.netSend;
    }
    return 0;
}

}  // namespace

ResourceGroup groupOf(ResourceKind kind) {
    // Relies on both enums keeping the same order with exactly three kinds to a group: NetworkRx
    // has index 9, and 9 / 3 = 3 is Network. Inserting or moving a kind breaks this.
    return static_cast<ResourceGroup>(indexOf(kind) / 3);
}

std::int64_t ResourceSample::value(ResourceKind kind) const {
    return fieldValue(*this, kind);
}

void SampleTotals::reset() {
    sums = ResourceSample{};
    count = 1;
}

void SampleTotals::add(const ResourceSample& s) {
    sums.cpuLoad += s.cpuLoad;
    sums.processes += s.processes;
    sums.threads += s.threads;
    sums.memUsed += s.memUsed;
    sums.memPages += s.memPages;
    sums.memPagefile += s.memPagefile;
    sums.diskReadRate += s.diskReadRate;
    sums.diskWriteRate += s.diskWriteRate;
    sums.diskReadBusy += s.diskReadBusy;
    sums.diskWriteBusy += s.diskWriteBusy;
    sums.netReceive += s.netReceive;
    sums.netSend += s.netSend;
}

// With disk rate sums of 5 and 5 over 3 samples this gives 10 / 3 = 3, where separate averages
// would give 1 + 1 = 2.
std::int64_t SampleTotals::average(ResourceKind kind) const {
    // A total's average is the sum of both sums over the count, not the sum of the
    // parts' averages: the truncation differs.
    return sums.value(kind) / (count > 0 ? count : 1);
}

UptimeParts UptimeParts::fromSeconds(std::int64_t u) {
    if (u < 0) {
        u = 0;
    }
    UptimeParts p;
    // Each remainder drops the larger units before dividing: 93784 seconds become 1 day, 2 hours,
    // 3 minutes and 4 seconds.
    p.days = static_cast<std::int32_t>(u / 86400);
    p.hours = static_cast<std::int32_t>((u % 86400) / 3600);
    p.minutes = static_cast<std::int32_t>((u % 3600) / 60);
    p.seconds = static_cast<std::int32_t>(u % 60);
    return p;
}

bool Top10Metric::dividedBy1024() const {
    // The byte counts and rates are shown in kB.
    namespace ix = perf::index;
    switch (index()) {
        case ix::IoReadBytesPerSec:
        case ix::IoWriteBytesPerSec:
        case ix::IoDataBytesPerSec:
        case ix::PageFileBytes:
        case ix::WorkingSet:
        case ix::WorkingSetPeak:
            return true;
        default:
            return false;
    }
}

std::uint32_t Top10Metric::index() const {
    // from_chars leaves v untouched when the text does not start with a number or the number does
    // not fit, so the result is then 0.
    std::uint32_t v = 0;
    std::from_chars(counterIndex.data(), counterIndex.data() + counterIndex.size(), v);
    return v;
}

Top10Metric Top10Metric::fromItemText(std::string_view text) {
    namespace ix = perf::index;
    struct Rule {
        std::string_view part;
        std::uint32_t index;
    };
    // Each part is searched for anywhere in the item text, and the first match wins. The unit in
    // "Memory (kB)" keeps "Memory Peak (kB)" from matching it; that item falls through to
    // WorkingSetPeak, as does a text that no rule matches.
    static constexpr std::array<Rule, 8> kRules = {{
        {"CPU", ix::ProcessorTime},
        {"IO Read", ix::IoReadBytesPerSec},
        {"IO Write", ix::IoWriteBytesPerSec},
        {"IO Total", ix::IoDataBytesPerSec},
        {"Faults", ix::PageFaultsPerSec},
        {"Pagefile", ix::PageFileBytes},
        {"Threads", ix::ThreadCount},
        {"Memory (kB)", ix::WorkingSet},
    }};
    for (const Rule& r : kRules) {
        if (text.find(r.part) != std::string_view::npos) {
            return Top10Metric{std::to_string(r.index)};
        }
    }
    return Top10Metric{std::to_string(ix::WorkingSetPeak)};
}

// Compares form field names only, exactly and with regard to case: "CPULOAD" finds CpuLoad,
// "cpuload" finds nothing.
std::optional<ResourceKind> resourceByFormField(std::string_view field) {
    for (ResourceKind k : kAllResources) {
        if (namesOf(k).formField == field) {
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace velkaro
