#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkaro {

// The twelve resources, in the fixed order in which rules examine them and reports list them.
enum class ResourceKind {
    CpuLoad,
    CpuProcess,
    CpuThread,
    MemUsed,
    MemPages,
    MemPagefile,
    DiskRead,
    DiskWrite,
    DiskTotal,
    NetworkRx,
    NetworkTx,
    NetworkTotal,
};

enum class ResourceGroup { Cpu, Memory, Disk, Network };

constexpr std::size_t kResourceCount = 12;

constexpr std::array<ResourceKind, kResourceCount> kAllResources = {
    ResourceKind::CpuLoad,   ResourceKind::CpuProcess, ResourceKind::CpuThread,
    ResourceKind::MemUsed,   ResourceKind::MemPages,   ResourceKind::MemPagefile,
    ResourceKind::DiskRead,  ResourceKind::DiskWrite,  ResourceKind::DiskTotal,
    ResourceKind::NetworkRx, ResourceKind::NetworkTx,  ResourceKind::NetworkTotal,
};

constexpr std::size_t indexOf(ResourceKind kind) {
    return static_cast<std::size_t>(kind);
}

ResourceGroup groupOf(ResourceKind kind);

// The names by which the other subsystems know a resource.
struct ResourceNames {
    std::string_view trigger;       // registry value of its trigger ("CpuLoadTrig")
    std::string_view tag;           // notice tag ("#CPULOAD#")
    std::string_view formField;     // website form field ("CPULOAD")
    std::string_view reportColumn;  // report column ("CPU Load (%)")
};

// Indexed by indexOf(kind).
inline constexpr std::array<ResourceNames, kResourceCount> kResourceNames = {{
    {"CpuLoadTrig", "#CPULOAD#", "CPULOAD", "CPU Load (%)"},
    {"CpuProcessTrig", "#CPUPROCESS#", "CPUPROCESS", "CPU Processes"},
    {"CpuThreadTrig", "#CPUTHREAD#", "CPUTHREAD", "CPU Threads"},
    {"MemUsedTrig", "#MEMUSED#", "MEMUSED", "Memory Used (MB)"},
    {"MemPagesTrig", "#MEMPAGES#", "MEMPAGES", "Memory Pages/sec"},
    {"MemPagefileTrig", "#MEMPAGEFILE#", "MEMPAGEFILE", "Memory Pagefile (%)"},
    {"DiskReadTrig", "#DISKREAD#", "DISKREAD", "Disk Read (%)"},
    {"DiskWriteTrig", "#DISKWRITE#", "DISKWRITE", "Disk Write (%)"},
    {"DiskTotalTrig", "#DISKTOTAL#", "DISKTOTAL", "Disk Total (kB/s)"},
    {"NetworkRxTrig", "#NETRECEIVE#", "NETRECEIVE", "Network Receive (kB/s)"},
    {"NetworkTxTrig", "#NETSEND#", "NETSEND", "Network Send (kB/s)"},
    {"NetworkTotalTrig", "#NETTOTAL#", "NETTOTAL", "Network Total (kB/s)"},
}};

constexpr const ResourceNames& namesOf(ResourceKind kind) {
    return kResourceNames.at(indexOf(kind));
}

// One measurement, scaled to the units of each field.
struct ResourceSample {
    std::int64_t cpuLoad = 0;
    std::int64_t processes = 0;
    std::int64_t threads = 0;
    std::int64_t memUsed = 0;
    std::int64_t memPages = 0;
    std::int64_t memPagefile = 0;
    std::int64_t diskReadRate = 0;
    std::int64_t diskWriteRate = 0;
    std::int64_t diskReadBusy = 0;
    std::int64_t diskWriteBusy = 0;
    std::int64_t netReceive = 0;
    std::int64_t netSend = 0;

    // The value of a resource as a signed 64-bit integer.
    [[nodiscard]] std::int64_t value(ResourceKind kind) const;
    // What consumers show and compare: the low 32 bits as a signed 32-bit integer.
    [[nodiscard]] std::int32_t value32(ResourceKind kind) const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value(kind) & 0xFFFFFFFF));
    }

    friend bool operator==(const ResourceSample&, const ResourceSample&) = default;
};

// Running sums for averages. `count` starts at 1 and is advanced after each sample, so
// while a sample is presented it equals the number of samples in the sums.
struct SampleTotals {
    ResourceSample sums;
    std::int64_t count = 1;

    void reset();
    void add(const ResourceSample& sample);
    void advance() { ++count; }
    [[nodiscard]] std::int64_t average(ResourceKind kind) const;
    // The two disk byte rates that the main window shows besides the resources.
    [[nodiscard]] std::int64_t averageDiskReadRate() const { return sums.diskReadRate / count; }
    [[nodiscard]] std::int64_t averageDiskWriteRate() const { return sums.diskWriteRate / count; }

    friend bool operator==(const SampleTotals&, const SampleTotals&) = default;
};

struct UptimeParts {
    std::int32_t days = 0;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;

    static UptimeParts fromSeconds(std::int64_t uptime);
    [[nodiscard]] std::int64_t totalSeconds() const {
        const std::int64_t wholeMinutes = static_cast<std::int64_t>(days) * 1440 +
                                          static_cast<std::int64_t>(hours) * 60 + minutes;
        return wholeMinutes * 60 + seconds;
    }
    friend bool operator==(const UptimeParts&, const UptimeParts&) = default;
};

// An item of the Top 10 choice: which Process counter it reads and how it is scaled.
struct Top10Metric {
    std::string counterIndex;  // held as text, as the counter paths use it
    [[nodiscard]] bool dividedBy1024() const;
    [[nodiscard]] std::uint32_t index() const;

    static Top10Metric fromItemText(std::string_view itemText);
    friend bool operator==(const Top10Metric&, const Top10Metric&) = default;
};

// The item texts of the Top 10 choice box.
inline constexpr std::array<std::string_view, 9> kTop10Items = {
    "CPU (%)",           "IO Read (kB/sec)", "IO Write (kB/sec)",
    "IO Total (kB/sec)", "Page Faults/sec",  "Pagefile (kB)",
    "Threads",           "Memory (kB)",      "Memory Peak (kB)",
};

// Looks a resource up by its trigger value name, form field or report column.
std::optional<ResourceKind> resourceByFormField(std::string_view field);

}  // namespace velkaro
