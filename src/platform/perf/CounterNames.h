#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velkaro::perf {

// The standard object and counter indices the monitor uses, with their English names.
// Every source names objects and counters by this one table.
namespace index {
constexpr std::uint32_t System = 2;
constexpr std::uint32_t Memory = 4;
constexpr std::uint32_t ProcessorTime = 6;
constexpr std::uint32_t CommittedBytes = 26;
constexpr std::uint32_t PageFaultsPerSec = 28;
constexpr std::uint32_t PagesPerSec = 40;
constexpr std::uint32_t WorkingSetPeak = 178;
constexpr std::uint32_t WorkingSet = 180;
constexpr std::uint32_t PageFileBytes = 184;
constexpr std::uint32_t DiskReadTime = 202;
constexpr std::uint32_t DiskWriteTime = 204;
constexpr std::uint32_t DiskReadBytesPerSec = 220;
constexpr std::uint32_t DiskWriteBytesPerSec = 222;
constexpr std::uint32_t Process = 230;
constexpr std::uint32_t PhysicalDisk = 234;
constexpr std::uint32_t Processor = 238;
constexpr std::uint32_t Processes = 248;
constexpr std::uint32_t Objects = 260;
constexpr std::uint32_t BytesReceivedPerSec = 264;
constexpr std::uint32_t BytesSentPerSec = 506;
constexpr std::uint32_t NetworkInterface = 510;
constexpr std::uint32_t SystemUpTime = 674;
constexpr std::uint32_t ThreadCount = 680;
constexpr std::uint32_t PagingFile = 700;
constexpr std::uint32_t PagingFileUsage = 702;
constexpr std::uint32_t IoReadBytesPerSec = 1420;
constexpr std::uint32_t IoWriteBytesPerSec = 1422;
constexpr std::uint32_t IoDataBytesPerSec = 1424;
// Ours, beyond the standard set: physical memory in use, for the tray's load icon.
constexpr std::uint32_t MemoryInUse = 9001;
}  // namespace index

struct CounterName {
    std::uint32_t index;
    std::string_view name;
};

inline constexpr CounterName kCounterNames[] = {
    {index::System, "System"},
    {index::Memory, "Memory"},
    {index::ProcessorTime, "% Processor Time"},
    {index::CommittedBytes, "Committed Bytes"},
    {index::PageFaultsPerSec, "Page Faults/sec"},
    {index::PagesPerSec, "Pages/sec"},
    {index::WorkingSetPeak, "Working Set Peak"},
    {index::WorkingSet, "Working Set"},
    {index::PageFileBytes, "Page File Bytes"},
    {index::DiskReadTime, "% Disk Read Time"},
    {index::DiskWriteTime, "% Disk Write Time"},
    {index::DiskReadBytesPerSec, "Disk Read Bytes/sec"},
    {index::DiskWriteBytesPerSec, "Disk Write Bytes/sec"},
    {index::Process, "Process"},
    {index::PhysicalDisk, "PhysicalDisk"},
    {index::Processor, "Processor"},
    {index::Processes, "Processes"},
    {index::Objects, "Objects"},
    {index::BytesReceivedPerSec, "Bytes Received/sec"},
    {index::BytesSentPerSec, "Bytes Sent/sec"},
    {index::NetworkInterface, "Network Interface"},
    {index::SystemUpTime, "System Up Time"},
    {index::ThreadCount, "Thread Count"},
    {index::PagingFile, "Paging File"},
    {index::PagingFileUsage, "% Usage"},
    {index::IoReadBytesPerSec, "IO Read Bytes/sec"},
    {index::IoWriteBytesPerSec, "IO Write Bytes/sec"},
    {index::IoDataBytesPerSec, "IO Data Bytes/sec"},
    {index::MemoryInUse, "% Memory In Use"},
};

// The English name of a standard index, or nothing for an index outside the table.
constexpr std::optional<std::string_view> englishName(std::uint32_t i) {
    for (const CounterName& c : kCounterNames) {
        if (c.index == i) return c.name;
    }
    return std::nullopt;
}

// The index of an English object or counter name (compared without regard to ASCII case).
std::optional<std::uint32_t> indexOfEnglishName(std::string_view name);

}  // namespace velkaro::perf
